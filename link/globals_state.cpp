/*
 * One WindowFlags per run, built on first use; resetFlags restores its defaults.
 */
#include "link/globals_state.h"

namespace Globals {

WindowFlags& flags() {
    static WindowFlags state;
    return state;
}

void resetFlags() { flags() = WindowFlags(); }

}  // namespace Globals
