/*
 * One shared LinkState, built on first use; reset assigns a fresh default.
 */
#include "link/link_state.h"

namespace KD7M {

LinkState& linkState() {
    static LinkState state;
    return state;
}

void resetLinkState() { linkState() = LinkState(); }

}  // namespace KD7M
