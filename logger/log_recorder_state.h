#pragma once

#include <QString>
#include <array>
#include <optional>

// What the data logger keeps for the whole run of the program, whether or not
// its window is open: the selection, the latest values, the run's file and the
// lines it last logged.
struct LogRecorderState {
    static constexpr int ParamSlots = 280;
    static constexpr int LineSlots = 9;  // eight shown and the one being written

    int LogParamCount = 0;
    std::array<int, ParamSlots> LogParamRegisters{};
    // The latest grid refresh's value of each selected parameter; nothing
    // before its first refresh, Timer_wait::NoValueNumber after a failed read.
    std::array<std::optional<double>, ParamSlots> LogParamValues{};
    bool LoggingOn = false;
    QString LogFilePath;
    std::array<QString, LineSlots> LoggedLines;
    int LoggedLineCount = 0;
};

namespace LogRecorder {

LogRecorderState& state();
void resetState();

}  // namespace LogRecorder
