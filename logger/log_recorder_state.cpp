/*
 * Keeps one logger state, built on first use; resetState restores its defaults.
 */
#include "logger/log_recorder_state.h"

namespace LogRecorder {

LogRecorderState& state() {
    static LogRecorderState s;
    return s;
}

void resetState() { state() = LogRecorderState(); }

}  // namespace LogRecorder
