// The register browser's "Display Parameters" against the same requests sent
// as bare checked exchanges in the same run. Reading all registers pauses by
// design: a 300 ms settling wait before the list and a 100 ms pause before the
// unit reads that end it. The pauses run on timers that fire a few
// milliseconds early or late, which would swamp the ~10 ms of exchanges; the
// bench therefore times the read-all's work between them: from the settling
// timer's tick to the last value written, and from the pause's tick to the end,
// against the bare exchanges timed the same way after the same waits.
#include <QAbstractItemModel>
#include <QApplication>
#include <algorithm>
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

constexpr int ValueColumn = 2;
constexpr int FirstRegisterRow = 2;

// When the read-all passed its marks, from the timers' ticks and the grid.
struct Marks {
    Clock::time_point settled;    // the settling wait ended
    Clock::time_point listShown;  // the last register's value was written
    Clock::time_point paused;     // the pause before the unit reads ended
};

// The times between the arrivals of the list's requests at the meter, in the
// order sent: one exchange and what the program does before the next each.
void addRequestSpacings(const MeterEmulator& meter, std::vector<double>& spacings) {
    const auto requests = meter.requests();
    const std::size_t count = std::min<std::size_t>(requests.size(), RegisterBrowser::RegisterListCount);
    for (std::size_t i = 1; i < count; ++i)
        spacings.push_back(std::chrono::duration<double>(requests[i].at - requests[i - 1].at).count());
}

struct ReadAll {
    Form_main& window;
    Form1& browser;
    MeterEmulator& meter;
    Marks marks;
    std::vector<double> settles, pauses, spacings;

    ReadAll(Form_main& w, Form1& b, MeterEmulator& m) : window(w), browser(b), meter(m) {
        const int lastRow = FirstRegisterRow + RegisterBrowser::RegisterListCount - 1;
        QObject::connect(&browser.Timer2, &QTimer::timeout, [this] { marks.settled = Clock::now(); });
        QObject::connect(&window.Timer_wait, &QTimer::timeout, [this] { marks.paused = Clock::now(); });
        QObject::connect(browser.MSFlexGrid2->model(), &QAbstractItemModel::dataChanged,
                         [this, lastRow](const QModelIndex& topLeft) {
                             if (topLeft.row() == lastRow && topLeft.column() == ValueColumn)
                                 marks.listShown = Clock::now();
                         });
    }

    // Seconds of work, or -1 when an exchange failed (a retry times something else).
    double operator()() {
        // Every value cell empty, so that every row writes its cell anew.
        for (int k = 0; k < RegisterBrowser::RegisterListCount; ++k)
            browser.MSFlexGrid2->setTextMatrix(FirstRegisterRow + k, ValueColumn, {});
        const int errorsBefore = KD7M::linkState().CommErrorCount;
        marks = Marks();
        meter.clearRequests();
        const auto start = Clock::now();
        browser.Command_display_Click();
        const auto end = Clock::now();
        browser.Timer3.stop();
        if (KD7M::linkState().CommErrorCount != errorsBefore) return -1;
        const Clock::time_point unset{};
        if (marks.settled == unset || marks.listShown == unset || marks.paused == unset) return -1;
        auto seconds = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double>(to - from).count();
        };
        addRequestSpacings(meter, spacings);
        settles.push_back(seconds(start, marks.settled));
        pauses.push_back(seconds(marks.listShown, marks.paused));
        return seconds(marks.settled, marks.listShown) + seconds(marks.paused, end);
    }
};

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

// The same requests as bare checked exchanges, after the same two waits (not
// timed): the first exchange after a wait is slower on any program, since the
// machine has gone idle meanwhile.
double bareExchanges(const std::vector<QString>& requests, MeterEmulator& meter,
                     std::vector<double>& spacings) {
    const int errorsBefore = KD7M::linkState().CommErrorCount;
    const std::size_t unitReads = requests.size() - RegisterBrowser::RegisterListCount;
    QString reply;
    Timer_wait::WaitMs(300);
    meter.clearRequests();
    auto start = Clock::now();
    for (std::size_t i = 0; i < requests.size() - unitReads; ++i) KD7M::SendCommand(requests[i], reply);
    double elapsed = secondsSince(start);
    Timer_wait::WaitMs(100);
    start = Clock::now();
    for (std::size_t i = requests.size() - unitReads; i < requests.size(); ++i)
        KD7M::SendCommand(requests[i], reply);
    elapsed += secondsSince(start);
    if (KD7M::linkState().CommErrorCount != errorsBefore) return -1;
    addRequestSpacings(meter, spacings);
    return elapsed;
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
    ReadAll readAll(window, browser, meter);
    std::vector<double> bareSpacings;

    const int rounds = 31, maxRounds = 3 * rounds;
    const PairedRounds::Result result = PairedRounds::run(
        rounds, maxRounds, [&] { return bareExchanges(requests, meter, bareSpacings); }, std::ref(readAll));
    if (result.empty()) {
        std::printf("no valid round: every round had a failed exchange\n");
        return 1;
    }
    std::printf("%zu valid rounds of %d registers and 3 unit reads (%d invalid rounds left out)\n",
                result.ratios.size(), RegisterBrowser::RegisterListCount, result.invalid);
    std::printf("bare checked exchanges                        %8.1f ms (median)\n",
                PairedRounds::median(result.baseline) * 1e3);
    std::printf("Display Parameters without its two waits      %8.1f ms (median)\n",
                PairedRounds::median(result.measured) * 1e3);
    std::printf(
        "ratio read-all / bare                         %8.2f   median of the rounds' ratios, range %.2f-%.2f"
        "   (goal: at most 1.2)\n",
        result.medianRatio(), result.lowestRatio(), result.highestRatio());
    const double bareSpacing = PairedRounds::median(bareSpacings);
    const double readAllSpacing = PairedRounds::median(readAll.spacings);
    std::printf(
        "one register, request to request at the meter: bare %.1f us, read-all %.1f us, ratio %.2f "
        "(medians of %zu and %zu)\n",
        bareSpacing * 1e6, readAllSpacing * 1e6, readAllSpacing / bareSpacing, bareSpacings.size(),
        readAll.spacings.size());
    std::printf("its waits as they ran: settling %.1f ms, pause before the units %.1f ms (medians)\n",
                PairedRounds::median(readAll.settles) * 1e3, PairedRounds::median(readAll.pauses) * 1e3);
    return 0;
}
