#pragma once

#include <QString>
#include <array>

// Values and flags that the windows hand to one another. All start empty,
// zero or false at each run.
struct WindowFlags {
    bool ConfigWindowOpen = false;
    // By chart index: 0 the first chart window, 1 the second.
    std::array<bool, 2> ChartWindowOpen{};  // loaded, from the end of its load to the start of its close
    std::array<bool, 2> ChartWindowIdle{};  // no update of that window is running
    bool SimulationRequested = false;
    QString EnteredPassword;  // never shown and never traced
    bool KFactorTableAllowed = false;
    QString MeterSoftwareVersion;
    QString WindowsUserName;
    QString VerificationLogPath;
    // A log report is reading the meter with polling off; nothing else may switch polling on meanwhile.
    bool ReportRunning = false;
};

namespace Globals {

WindowFlags& flags();
void resetFlags();

}  // namespace Globals
