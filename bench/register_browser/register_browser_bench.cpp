// The register browser's "Display Parameters" against the same requests sent
// as bare checked exchanges in the same run. Reading all registers waits a
// 300 ms settling delay first by design; the bench takes it off before it
// compares.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/shared_registers.h"
#include "link/startup_tables.h"
#include "main_window/form_main.h"
#include "register_browser/form1.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double SettlingSeconds = 0.3;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double readAll(Form1& browser) {
    const auto start = Clock::now();
    browser.Command_display_Click();
    const double elapsed = secondsSince(start) - SettlingSeconds;
    browser.Timer3.stop();
    return elapsed;
}

// The list's registers and the three unit reads that end a read-all.
double bareExchanges(const Form1& browser) {
    std::vector<QString> requests;
    for (int k = 0; k < RegisterBrowser::RegisterListCount; ++k)
        requests.push_back(
            MeterRegisters::readRequestPadded(browser.tables().RegisterList[k].RegisterNumber));
    for (int reg : {MeterRegisters::FlowUnitCode, MeterRegisters::ref_temp_unit, MeterRegisters::press_unit})
        requests.push_back(MeterRegisters::readRequestPadded(reg));
    QString reply;
    const auto start = Clock::now();
    for (const QString& request : requests) KD7M::SendCommand(request, reply);
    return secondsSince(start);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

    // Alternating rounds; the median of the per-round ratios, so that other
    // load on the machine falls on both alike.
    const int rounds = 9;
    std::vector<double> ratios, browserTimes, bareTimes;
    for (int round = 0; round < rounds; ++round) {
        const double bare = bareExchanges(browser);
        const double all = readAll(browser);
        bareTimes.push_back(bare);
        browserTimes.push_back(all);
        ratios.push_back(all / bare);
    }
    std::printf("median of %d alternating rounds, %d registers and 3 unit reads each\n", rounds,
                RegisterBrowser::RegisterListCount);
    std::printf("bare checked exchanges                  %8.1f ms\n", median(bareTimes) * 1e3);
    std::printf("Display Parameters less its 300 ms wait %8.1f ms\n", median(browserTimes) * 1e3);
    std::printf("median ratio                            %8.2f   (goal: at most 1.2)\n", median(ratios));
    return 0;
}
