// The register browser's "Display Parameters" against the same requests sent
// as bare checked exchanges in the same run. Reading all registers pauses by
// design: a 300 ms settling wait before the list and the 100 ms pause with
// which the unit reads begin. The bench takes both off before it compares.
#include <QApplication>
#include <cstdio>
#include <vector>

#include "bench/support/paired_rounds.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/shared_registers.h"
#include "link/startup_tables.h"
#include "link/timer_wait.h"
#include "main_window/form_main.h"
#include "register_browser/form1.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using PairedRounds::Clock;
using PairedRounds::secondsSince;

constexpr double SettlingSeconds = 0.3;
constexpr double UnitPauseSeconds = 0.1;

// Seconds, or -1 when an exchange failed (a retry times something else).
double readAll(Form1& browser) {
    const int errorsBefore = KD7M::linkState().CommErrorCount;
    const auto start = Clock::now();
    browser.Command_display_Click();
    const double elapsed = secondsSince(start) - SettlingSeconds - UnitPauseSeconds;
    browser.Timer3.stop();
    return KD7M::linkState().CommErrorCount == errorsBefore ? elapsed : -1;
}

// The list's registers and the three unit reads that end a read-all.
std::vector<QString> readAllRequests(const Form1& browser) {
    std::vector<QString> requests;
    for (int k = 0; k < RegisterBrowser::RegisterListCount; ++k)
        requests.push_back(
            MeterRegisters::readRequestPadded(browser.tables().RegisterList[k].RegisterNumber));
    for (int reg : {MeterRegisters::FlowUnitCode, MeterRegisters::ref_temp_unit, MeterRegisters::press_unit})
        requests.push_back(MeterRegisters::readRequestPadded(reg));
    return requests;
}

double bareExchanges(const std::vector<QString>& requests) {
    const int errorsBefore = KD7M::linkState().CommErrorCount;
    QString reply;
    const auto start = Clock::now();
    for (const QString& request : requests) KD7M::SendCommand(request, reply);
    const double elapsed = secondsSince(start);
    return KD7M::linkState().CommErrorCount == errorsBefore ? elapsed : -1;
}

// The pause with which the unit reads begin, on its own.
double unitPause() {
    const auto start = Clock::now();
    Timer_wait::WaitMs(100);
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Form_main window;
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    if (!window.MSComm1.setPortOpen(true)) return 1;
    Form1 browser;
    Globals::InitTables();
    const std::vector<QString> requests = readAllRequests(browser);

    const int rounds = 15, maxRounds = 3 * rounds;
    const PairedRounds::Result result = PairedRounds::run(
        rounds, maxRounds, [&] { return bareExchanges(requests); }, [&] { return readAll(browser); });
    if (result.empty()) {
        std::printf("no valid round: every round had a failed exchange\n");
        return 1;
    }
    std::vector<double> pauses;
    for (int i = 0; i < rounds; ++i) pauses.push_back(unitPause());

    std::printf("%zu valid rounds of %d registers and 3 unit reads (%d invalid rounds left out)\n",
                result.ratios.size(), RegisterBrowser::RegisterListCount, result.invalid);
    std::printf("bare checked exchanges                        %8.1f ms (median)\n",
                PairedRounds::median(result.baseline) * 1e3);
    std::printf("Display Parameters less its 300 + 100 ms waits %7.1f ms (median)\n",
                PairedRounds::median(result.measured) * 1e3);
    std::printf(
        "ratio read-all / bare                         %8.2f   median of the rounds' ratios, range %.2f-%.2f"
        "   (goal: at most 1.2)\n",
        result.medianRatio(), result.lowestRatio(), result.highestRatio());
    std::printf("the 100 ms pause measured alone               %8.1f ms (median)\n",
                PairedRounds::median(pauses) * 1e3);
    return 0;
}
