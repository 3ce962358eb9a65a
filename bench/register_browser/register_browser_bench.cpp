// The register browser's "Display Parameters" against the same requests sent
// as bare checked exchanges in the same run. Reading all registers pauses by
// design: a 300 ms settling wait before the list and a 100 ms pause before the
// unit reads that end it. The pauses run on timers that fire a few
// milliseconds early or late, which would swamp the ~10 ms of exchanges; the
// bench therefore times the read-all's work between them: from the settling
// timer's tick to the last value written, and from the pause's tick to the end,
// against the bare exchanges timed the same way, from the same kind of tick.
//
// The read-all switches the scan on before that pause, and the scan's first
// tick falls due within it, so a scan pass (21 more exchanges) runs before the
// unit reads. That pass is the scan's work, not the read-all's: it is timed on
// its own and left out of the read-all's time, and the bare side sends the
// same 21 requests untimed at the same point, so that the unit reads follow
// exchanges on both sides.
//
// Beside the wall times, which the machine's load swings, it reports the CPU
// time of the program's thread over the same work, without the scan's.
#include <QAbstractItemModel>
#include <QApplication>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <ctime>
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

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int ValueColumn = 2;
constexpr double RatioGoal = 1.2;
constexpr int FirstRegisterRow = 2;

// When the read-all passed its marks, from the timers' ticks and the grid.
struct Marks {
    Clock::time_point settled;    // the settling wait ended
    Clock::time_point listShown;  // the last register's value was written
    Clock::time_point paused;     // the pause before the unit reads ended
    // The scan ticks handled meanwhile, each from its arrival to its handler's end.
    std::vector<std::pair<Clock::time_point, Clock::time_point>> scanTicks;
    double scanCpu = 0;  // the CPU time the program's thread spent in them
};

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The part of [from, to] that the scan ticks do not cover.
double secondsWithoutScan(Clock::time_point from, Clock::time_point to, const Marks& marks) {
    double result = seconds(from, to);
    for (const auto& [tickFrom, tickTo] : marks.scanTicks) {
        const Clock::time_point a = std::max(from, tickFrom), b = std::min(to, tickTo);
        if (b > a) result -= seconds(a, b);
    }
    return result;
}

// The last tick of the main window's delay timer, which every pause runs on.
struct DelayTicks : QObject {
    Clock::time_point last;
    explicit DelayTicks(QTimer& timer) {
        QObject::connect(&timer, &QTimer::timeout, this, [this] { last = Clock::now(); });
    }
};

// Stamps the scan timer's tick as it arrives, before the pass runs in its
// handler, and the handler's end from a slot connected after the form's.
struct ScanTickStamps : QObject {
    Marks& marks;
    ScanTickStamps(QTimer& scanTimer, Marks& m) : marks(m) {
        scanTimer.installEventFilter(this);
        QObject::connect(&scanTimer, &QTimer::timeout, this, [this] {
            marks.scanTicks.back().second = Clock::now();
            marks.scanCpu += threadCpuSeconds() - tickCpu_;
        });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            marks.scanTicks.push_back({Clock::now(), Clock::now()});
            tickCpu_ = threadCpuSeconds();
        }
        return false;
    }

  private:
    double tickCpu_ = 0;
};

// The times between the arrivals of the list's requests at the meter, in the
// order sent: one exchange and what the program does before the next each.
void addRequestSpacings(const MeterEmulator& meter, std::vector<double>& spacings) {
    const auto requests = meter.requests();
    const std::size_t count = std::min<std::size_t>(requests.size(), RegisterBrowser::RegisterListCount);
    for (std::size_t i = 1; i < count; ++i)
        spacings.push_back(std::chrono::duration<double>(requests[i].at - requests[i - 1].at).count());
}

// What reached the meter, each request up to its carriage return; with a scan
// tick's span given, only the requests that came outside it.
std::vector<QString> requestsAtMeter(const MeterEmulator& meter, const Marks* scanTicksOf = nullptr) {
    std::vector<QString> result;
    for (const MeterEmulator::Request& request : meter.requests()) {
        bool inScan = false;
        if (scanTicksOf)
            for (const auto& [tickFrom, tickTo] : scanTicksOf->scanTicks)
                inScan = inScan || (request.at >= tickFrom && request.at <= tickTo);
        if (inScan) continue;
        const QString raw = QString::fromStdString(request.raw);
        result.push_back(raw.left(raw.indexOf(u'\r') + 1));
    }
    return result;
}

struct ReadAll {
    Form_main& window;
    Form1& browser;
    MeterEmulator& meter;
    const std::vector<QString>& expectedRequests;
    Marks marks;
    ScanTickStamps scanStamps{browser.Timer3, marks};
    std::vector<double> settles, pauses, spacings, scanPasses, listTimes, unitTimes, cpuTimes;
    int requestsSeen = 0;

    ReadAll(Form_main& w, Form1& b, MeterEmulator& m, const std::vector<QString>& expected)
        : window(w), browser(b), meter(m), expectedRequests(expected) {
        const int lastRow = FirstRegisterRow + RegisterBrowser::RegisterListCount - 1;
        QObject::connect(&browser.Timer2, &QTimer::timeout, [this] { marks.settled = Clock::now(); });
        QObject::connect(&window.Timer_wait, &QTimer::timeout, [this] { marks.paused = Clock::now(); });
        QObject::connect(browser.MSFlexGrid2->model(), &QAbstractItemModel::dataChanged,
                         [this, lastRow](const QModelIndex& topLeft) {
                             if (topLeft.row() == lastRow && topLeft.column() == ValueColumn)
                                 marks.listShown = Clock::now();
                         });
    }

    // Seconds of work, or -1 when an exchange failed (a retry times something
    // else) or the requests outside the scan were not the bare side's.
    double operator()() {
        // Every value cell empty, so that every row writes its cell anew.
        for (int k = 0; k < RegisterBrowser::RegisterListCount; ++k)
            browser.MSFlexGrid2->setTextMatrix(FirstRegisterRow + k, ValueColumn, {});
        const int errorsBefore = KD7M::linkState().CommErrorCount;
        marks = Marks();
        meter.clearRequests();
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        browser.Command_display_Click();
        const auto end = Clock::now();
        const double cpu = threadCpuSeconds() - cpuStart - marks.scanCpu;
        browser.Timer3.stop();
        if (KD7M::linkState().CommErrorCount != errorsBefore) return -1;
        const Clock::time_point unset{};
        if (marks.settled == unset || marks.listShown == unset || marks.paused == unset) return -1;
        if (requestsAtMeter(meter, &marks) != expectedRequests) return -1;
        addRequestSpacings(meter, spacings);
        requestsSeen = int(meter.requests().size());
        settles.push_back(seconds(start, marks.settled));
        pauses.push_back(seconds(marks.listShown, marks.paused));
        for (const auto& [tickFrom, tickTo] : marks.scanTicks)
            scanPasses.push_back(seconds(tickFrom, tickTo));
        cpuTimes.push_back(cpu);
        listTimes.push_back(seconds(marks.settled, marks.listShown));
        unitTimes.push_back(secondsWithoutScan(marks.paused, end, marks));
        return listTimes.back() + unitTimes.back();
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

// The scan pass's requests, in the order of a pass.
std::vector<QString> scanRequests(const Form1& browser) {
    std::vector<QString> requests;
    for (int i = 0; i < DisplayItemSlots && browser.tables().ScanItems[i].ItemName != u"END"; ++i)
        requests.push_back(MeterRegisters::readRequestPadded(browser.tables().ScanItems[i].RegisterNumber));
    return requests;
}

// The same requests as bare checked exchanges, after the same two waits and
// with the scan pass's requests between the pause and the unit reads, none of
// these timed. The list is timed from its wait's tick, as the read-all's is:
// the first exchange after a wait is slower on any program, since the machine
// has gone idle meanwhile.
struct BareExchanges {
    const std::vector<QString>& requests;  // the list's and the unit reads
    const std::vector<QString> scan;
    MeterEmulator& meter;
    DelayTicks ticks;
    std::vector<double> spacings, listTimes, unitTimes, cpuTimes;

    BareExchanges(const std::vector<QString>& r, std::vector<QString> s, MeterEmulator& m, QTimer& delayTimer)
        : requests(r), scan(std::move(s)), meter(m), ticks(delayTimer) {}

    double operator()() {
        const int errorsBefore = KD7M::linkState().CommErrorCount;
        const std::size_t listCount = RegisterBrowser::RegisterListCount;
        QString reply;
        meter.clearRequests();
        const double cpuStart = threadCpuSeconds();
        Timer_wait::WaitMs(300);
        for (std::size_t i = 0; i < listCount; ++i) KD7M::SendCommand(requests[i], reply);
        const double list = secondsSince(ticks.last);
        Timer_wait::WaitMs(100);
        const double scanCpuStart = threadCpuSeconds();
        for (const QString& request : scan) KD7M::SendCommand(request, reply);
        const double scanCpu = threadCpuSeconds() - scanCpuStart;
        const auto unitsStart = Clock::now();
        for (std::size_t i = listCount; i < requests.size(); ++i) KD7M::SendCommand(requests[i], reply);
        const double units = secondsSince(unitsStart);
        const double cpu = threadCpuSeconds() - cpuStart - scanCpu;
        std::vector<QString> sent(requests.begin(), requests.begin() + listCount);
        sent.insert(sent.end(), scan.begin(), scan.end());
        sent.insert(sent.end(), requests.begin() + listCount, requests.end());
        if (KD7M::linkState().CommErrorCount != errorsBefore || requestsAtMeter(meter) != sent) return -1;
        addRequestSpacings(meter, spacings);
        cpuTimes.push_back(cpu);
        listTimes.push_back(list);
        unitTimes.push_back(units);
        return list + units;
    }
};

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
    ReadAll readAll(window, browser, meter, requests);
    BareExchanges bare(requests, scanRequests(browser), meter, window.Timer_wait);

    const int rounds = 61, maxRounds = 3 * rounds;
    const PairedRounds::Result result =
        PairedRounds::run(rounds, maxRounds, std::ref(bare), std::ref(readAll));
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
    const bool ratioMet = result.medianRatio() <= RatioGoal;
    std::printf(
        "ratio read-all / bare                         %8.2f   median of the rounds' ratios, range %.2f-%.2f"
        "   (goal: at most %.1f: %s)\n",
        result.medianRatio(), result.lowestRatio(), result.highestRatio(), RatioGoal,
        ratioMet ? "met" : "NOT met");
    std::printf(
        "  of which the list: bare %.2f ms, read-all %.2f ms; the unit reads: bare %.3f ms, read-all "
        "%.3f ms (medians)\n",
        PairedRounds::median(bare.listTimes) * 1e3, PairedRounds::median(readAll.listTimes) * 1e3,
        PairedRounds::median(bare.unitTimes) * 1e3, PairedRounds::median(readAll.unitTimes) * 1e3);
    const double bareCpu = PairedRounds::median(bare.cpuTimes),
                 readAllCpu = PairedRounds::median(readAll.cpuTimes);
    std::printf(
        "CPU of the program's thread, waits included, scan left out: bare %.2f ms, read-all %.2f ms, "
        "ratio %.2f (medians)\n",
        bareCpu * 1e3, readAllCpu * 1e3, readAllCpu / bareCpu);
    const double bareSpacing = PairedRounds::median(bare.spacings);
    const double readAllSpacing = PairedRounds::median(readAll.spacings);
    std::printf(
        "one register, request to request at the meter: bare %.1f us, read-all %.1f us, ratio %.2f "
        "(medians of %zu and %zu)\n",
        bareSpacing * 1e6, readAllSpacing * 1e6, readAllSpacing / bareSpacing, bare.spacings.size(),
        readAll.spacings.size());
    std::printf(
        "scan ticks handled before the read-all's end (left out of its time): %zu in %zu rounds, %.2f ms "
        "(median); %d requests at the meter in the last read-all\n",
        readAll.scanPasses.size(), result.ratios.size(), PairedRounds::median(readAll.scanPasses) * 1e3,
        readAll.requestsSeen);
    std::printf("its waits as they ran: settling %.1f ms, pause before the units %.1f ms (medians)\n",
                PairedRounds::median(readAll.settles) * 1e3, PairedRounds::median(readAll.pauses) * 1e3);
    return ratioMet ? 0 : 1;
}
