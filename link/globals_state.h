#pragma once

#include <QString>

// Values and flags that the windows hand to one another. All start empty,
// zero or false at each run.
struct WindowFlags {
    bool ConfigWindowOpen = false;
    bool ChartWindowOpen = false;
    bool ChartWindowIdle = false;
    bool SimulationRequested = false;
    QString EnteredPassword;  // never shown and never traced
    bool KFactorTableAllowed = false;
    QString MeterSoftwareVersion;
    QString WindowsUserName;
    QString VerificationLogPath;
};

namespace Globals {

WindowFlags& flags();
void resetFlags();

}  // namespace Globals
