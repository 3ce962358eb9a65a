/*
 * Searches the serial ports for the meter and keeps the port found in the settings store. Each
 * probe closes the port, sets 115200,n,8,1, selects the number and opens it. It then clears
 * LastReply, sends MeterProbe and waits ProbeWaitMs, so the reply must reach LastReply during that
 * wait.
 */
#include "link/port_search.h"

#include "link/link_state.h"
#include "link/number_text.h"
#include "link/settings_keys.h"
#include "link/timer_wait.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"

namespace Timer_wait {
namespace {

// 255 and the stored "256" are never starting points.
bool isProbeablePort(int number) { return number >= 1 && number <= 254; }

enum class ProbeResult { Answered, Silent, PortFailed, InvalidPortNumber };

ProbeResult probe(SerialPort& control, int port) {
    if (control.portOpen() && !control.setPortOpen(false)) return ProbeResult::PortFailed;
    if (!control.setSettings("115200,n,8,1")) return ProbeResult::PortFailed;
    if (!control.setCommPort(port)) {
        // An invalid number is kept apart from other failures, since it is what ends the search.
        return control.lastError() == SerialPort::Error::InvalidPortNumber ? ProbeResult::InvalidPortNumber
                                                                           : ProbeResult::PortFailed;
    }
    if (!control.setPortOpen(true)) return ProbeResult::PortFailed;
    // Cleared so that a reply from an earlier port or request cannot count for this one.
    KD7M::linkState().LastReply.clear();
    if (!control.output(MeterProbe)) return ProbeResult::PortFailed;
    WaitMs(ProbeWaitMs);
    // A silent port stays open; the next probe closes it first.
    if (!KD7M::linkState().LastReply.contains(QStringLiteral("R 59"))) return ProbeResult::Silent;
    control.setPortOpen(false);
    return ProbeResult::Answered;
}

}  // namespace

int StoredPortNumber() {
    const QString stored = SettingsStore::get(SettingsKeys::CommSection, SettingsKeys::UsbPort, "1");
    const double number = NumberText::wholeValue(stored);
    // Example: "3.5" rounds to 4; "-1" or "300" give 0.
    return number >= 0 && number <= NoPortFound ? static_cast<int>(number) : 0;
}

int FindMeterPort(SerialPort& control, int startPort) {
    int savedPort = StoredPortNumber();
    int port = isProbeablePort(savedPort) ? savedPort : isProbeablePort(startPort) ? startPort : 1;
    for (;;) {
        const ProbeResult result = probe(control, port);
        if (result == ProbeResult::Answered) {
            SettingsStore::set(SettingsKeys::CommSection, SettingsKeys::UsbPort, QString::number(port));
            return port;
        }
        // The search ends only on an invalid number at 256 or beyond; every other failure moves
        // on.
        if (result == ProbeResult::InvalidPortNumber && port >= NoPortFound) break;
        // Example with saved 5: ports 5, 1, 2, 3, 4, 5, 6 are probed in turn.
        if (port == savedPort) {
            savedPort = 0;  // forgotten: it is tried again in its turn
            port = 1;
        } else {
            ++port;
        }
    }
    control.setPortOpen(false);
    Prompts::message("KD7M USB Port was not found");
    // Stored 256 is not a starting point, so the next search begins at startPort.
    SettingsStore::set(SettingsKeys::CommSection, SettingsKeys::UsbPort, QString::number(NoPortFound));
    return 0;
}

}  // namespace Timer_wait
