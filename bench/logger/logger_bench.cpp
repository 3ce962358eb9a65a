// A day of logging at one second with ten parameters, through the logger's
// own window and its run, against the emulated meter, on a clock of our own.
// The day runs through the event loop as a real one does: the logger's grid
// refresh reads its parameters from the meter, its log timer writes a row, its
// save timer saves the workbook. Only the clock is the bench's: its second is
// one grid refresh and one log tick, which take turns as fast as they run
// (a timer's tick that comes before its turn is held back), and a save falls
// due every 30 of these seconds, or as soon as the save before it has ended
// when that takes longer (a timer does not fire again while its handler is
// still on the stack). Saves then come far more often against real time than
// in a real day, which only makes the gaps more likely.
//  - the longest gap of the GUI thread over the whole day (a heartbeat timer
//    measures the gaps in the event loop), and by eighths of the day,
//  - the time of a save against the size of the sheet,
//  - the save at the end of the run beside the spreadsheet layer saving the
//    same rows from a workbook built straight through it, in paired rounds,
//    as the median of the ratios,
//  - the peak memory of the process after the run.
// Exits with 1 when a goal is not met or the day did not run as it should.
//   kd7m_logger_bench [seconds]     (default 86400)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/support/paired_rounds.h"
#include "link/link_state.h"
#include "link/startup_tables.h"
#include "logger/form_log_recorder.h"
#include "logger/log_recorder_state.h"
#include "logger/logger_keys.h"
#include "main_window/form_main.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

// Registers the emulated meter answers with numbers, the logger's own list first.
constexpr std::array<int, 10> Registers = {15, 0, 8, 12, 20, 21, 117, 7, 234, 30};
constexpr int Parameters = int(Registers.size());
constexpr int TimerMs = 1;
constexpr int SaveEverySeconds = 30;
constexpr int Eighths = 8;
constexpr double GapGoalMs = 50;
constexpr double MemoryGoalMegabytes = 250;
const QDateTime Start(QDate(2026, 3, 2), QTime(0, 0, 0));

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

using Row = std::array<double, Parameters>;

// The same rows written straight through the spreadsheet layer.
Spreadsheet::WorkbookPtr rawWorkbook(Spreadsheet::Application& app, const std::vector<Row>& rows) {
    using namespace Spreadsheet;
    const WorkbookPtr book = app.workbooks().add().value();
    const WorksheetPtr sheet = book->activeSheet();
    for (int s = 0; s < int(rows.size()); ++s) {
        const int row = 10 + s;
        Range stamp = sheet->cells(row, 1);
        (void)stamp.setNumberFormat(QStringLiteral("m/d/yy h:mm:ss"));
        (void)stamp.setHorizontalAlignment(HorizontalAlignment::Center);
        (void)stamp.setValue(Start.addSecs(s));
        Range elapsed = sheet->cells(row, 2);
        (void)elapsed.setValue(double(s));
        (void)elapsed.setHorizontalAlignment(HorizontalAlignment::Center);
        for (int p = 0; p < Parameters; ++p) {
            Range cell = sheet->cells(row, 3 + p);
            (void)cell.setValue(rows[std::size_t(s)][std::size_t(p)]);
            (void)cell.setHorizontalAlignment(HorizontalAlignment::Center);
        }
    }
    return book;
}

class Silent : public Prompts::Responder {
  public:
    int count = 0;
    Prompts::Answer message(const Prompts::Message& m) override {
        ++count;
        std::fprintf(stderr, "prompt: %s\n", qPrintable(m.text));
        return Prompts::Answer::Ok;
    }
    QString input(const Prompts::Input&) override { return {}; }
    QString file(const Prompts::FileDialog&) override { return {}; }
};

// Holds back a timer's tick that comes before its turn, stamps a tick that
// goes through as it arrives, before its handlers run, and its end from a slot
// connected after theirs. A timer does not fire again while its handler is
// still on the stack, so its ticks never nest.
struct TickSpans : QObject {
    QElapsedTimer since;
    std::function<bool()> due;
    std::function<void(double ms)> ended;

    TickSpans(QTimer& timer, std::function<bool()> isDue, std::function<void(double)> onEnd)
        : due(std::move(isDue)), ended(std::move(onEnd)) {
        timer.installEventFilter(this);
        QObject::connect(&timer, &QTimer::timeout, this,
                         [this] { ended(double(since.nsecsElapsed()) / 1e6); });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Timer) return false;
        if (!due()) return true;
        since.start();
        return false;
    }
};

// One eighth of the day: the saves that began in it and the longest gap.
struct Eighth {
    int lastRow = 0;
    std::vector<double> saveMs;
    double longestGapMs = 0;
};

struct Day {
    int seconds = 0;
    int rows = 0;  // rows written so far
    QDateTime now = Start;
    std::vector<Row> values;  // what each row logged
    std::array<Eighth, Eighths> eighths{};
    double longestGapMs = 0;
    int longestGapRow = 0;
    double longestTickMs = 0;
    int saves = 0, gridRefreshes = 0;
    int lastSaveTurnRow = 0;
    bool refreshedSinceTick = false;
    std::size_t requests = 0;

    Eighth& current() { return eighths[std::size_t(std::min(Eighths - 1, rows * Eighths / seconds))]; }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Day day;
    day.seconds = argc > 1 ? std::max(60, atoi(argv[1])) : 24 * 3600;
    TempSettings settings;
    QTemporaryDir folder;
    Silent prompts;
    Prompts::setResponder(&prompts);
    Globals::InitTables();
    MeterEmulator meter;
    if (!meter.start()) return 1;
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));

    const QString path = folder.filePath("day.xlsx");
    SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, path);
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    Form_main main;
    main.MSComm1.setSettings("115200,n,8,1");
    main.MSComm1.setCommPort(1);
    if (!main.MSComm1.setPortOpen(true)) return 1;
    main.now = [&day] { return day.now; };
    Form_log_recorder* logger = LogRecorder::showWindow(main);
    LogRecorderState& log = LogRecorder::state();
    log.LogParamCount = Parameters;
    for (int p = 0; p < Parameters; ++p) log.LogParamRegisters[std::size_t(p)] = Registers[std::size_t(p)];
    logger->tmrUpdateGrid_Timer();  // the values shown before Start, as a person sees them
    day.values.reserve(std::size_t(day.seconds));
    const auto keepValues = [&] {
        Row row{};
        for (int p = 0; p < Parameters; ++p)
            row[std::size_t(p)] = log.LogParamValues[std::size_t(p)].value_or(0);
        day.values.push_back(row);
    };

    // The bench's clock: one second a tick of the logger's log timer.
    QEventLoop dayLoop;
    const auto endDay = [&] {
        logger->Timer_log.stop();
        logger->tmrUpdateGrid.stop();
        logger->Timer_save_to_file.stop();
        dayLoop.quit();
    };
    TickSpans logTicks(
        logger->Timer_log, [&] { return day.refreshedSinceTick; },
        [&](double ms) {
            day.refreshedSinceTick = false;
            day.longestTickMs = std::max(day.longestTickMs, ms);
            keepValues();
            ++day.rows;
            day.now = Start.addSecs(day.rows);
            if (day.rows % 100 == 0) {
                day.requests += meter.requests().size();
                meter.clearRequests();
            }
            if (day.rows >= day.seconds) endDay();
        });
    TickSpans gridTicks(
        logger->tmrUpdateGrid, [&] { return !day.refreshedSinceTick; },
        [&](double) {
            ++day.gridRefreshes;
            day.refreshedSinceTick = true;
        });
    const auto saveDue = [&] {
        if (day.rows - day.lastSaveTurnRow < SaveEverySeconds) return false;
        day.lastSaveTurnRow = day.rows;
        return true;
    };
    TickSpans saveTicks(logger->Timer_save_to_file, saveDue, [&](double ms) {
        ++day.saves;
        day.current().saveMs.push_back(ms);
    });

    // The gaps of the event loop, over the whole day.
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = clock.nsecsElapsed();
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 beat = clock.nsecsElapsed();
        const double gapMs = double(beat - lastBeat) / 1e6;
        lastBeat = beat;
        Eighth& eighth = day.current();
        eighth.longestGapMs = std::max(eighth.longestGapMs, gapMs);
        eighth.lastRow = day.rows;
        if (gapMs > day.longestGapMs) {
            day.longestGapMs = gapMs;
            day.longestGapRow = day.rows;
        }
    });

    logger->btnDataLogEnable_Click();  // Start: the first row is written at once
    if (!log.LoggingOn || !logger->WorkbookReady) {
        std::fprintf(stderr, "the run did not start\n");
        return 1;
    }
    keepValues();
    day.rows = 1;
    day.now = Start.addSecs(1);
    const int firstRow = logger->NextLogRow - 1;
    day.lastSaveTurnRow = day.rows;
    for (QTimer* timer : {&logger->Timer_log, &logger->tmrUpdateGrid, &logger->Timer_save_to_file}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(TimerMs);
    }
    heartbeat.start(1);
    lastBeat = clock.nsecsElapsed();
    QElapsedTimer wall;
    wall.start();
    dayLoop.exec();
    const double dayWallSeconds = double(wall.nsecsElapsed()) / 1e9;
    heartbeat.stop();
    day.requests += meter.requests().size();
    meter.clearRequests();
    const double peakAfterDay = peakMegabytes();
    const int rowsInSheet = logger->NextLogRow - firstRow;

    std::printf("logger: a day of %d s at 1 s, %d parameters read from the meter, on the bench's clock\n",
                day.seconds, Parameters);
    std::printf(
        "%d rows written in %.0f s, %d rows in the sheet; %d grid refreshes, %zu requests at the meter\n",
        day.rows, dayWallSeconds, rowsInSheet, day.gridRefreshes, day.requests);
    std::printf("%d saves, one due every %d s of the bench's clock or at the end of the one before\n",
                day.saves, SaveEverySeconds);
    std::printf("%10s %8s %16s %16s %18s\n", "rows up to", "saves", "median save ms", "longest save ms",
                "longest GUI gap ms");
    for (const Eighth& e : day.eighths) {
        const double longestSave = e.saveMs.empty() ? 0 : *std::max_element(e.saveMs.begin(), e.saveMs.end());
        std::printf("%10d %8zu %16.1f %16.1f %18.2f\n", e.lastRow, e.saveMs.size(),
                    e.saveMs.empty() ? 0 : PairedRounds::median(e.saveMs), longestSave, e.longestGapMs);
    }
    std::printf("longest tick (one row written): %.2f ms\n", day.longestTickMs);
    const bool gapMet = day.longestGapMs < GapGoalMs;
    std::printf("longest GUI-thread gap over the day: %.2f ms at row %d   (goal: under %.0f ms: %s)\n",
                day.longestGapMs, day.longestGapRow, GapGoalMs, gapMet ? "met" : "NOT met");
    const bool memoryMet = peakAfterDay < MemoryGoalMegabytes;
    std::printf("peak memory after the run: %.0f MB   (goal: under %.0f MB: %s)\n", peakAfterDay,
                MemoryGoalMegabytes, memoryMet ? "met" : "NOT met");

    // The logger's save at the end of the run beside the layer's own save of the same rows.
    Spreadsheet::Application rawApp;
    const Spreadsheet::WorkbookPtr raw = rawWorkbook(rawApp, day.values);
    const QString rawPath = folder.filePath("raw.xlsx");
    const auto timed = [](const auto& work) {
        QElapsedTimer t;
        t.start();
        const bool ok = work();
        return ok ? double(t.nsecsElapsed()) / 1e6 : -1.0;
    };
    const PairedRounds::Result saves = PairedRounds::run(
        7, 21, [&] { return timed([&] { return bool(raw->saveAs(rawPath)); }); },
        [&] {
            const int before = prompts.count;
            return timed([&] {
                logger->Timer_save_to_file_Timer();
                return prompts.count == before;
            });
        });
    if (saves.empty()) {
        std::fprintf(stderr, "no save of the rows worked\n");
        return 1;
    }
    std::printf(
        "save of %d rows: logger %.0f ms, layer %.0f ms (medians of %zu paired rounds); ratio logger/layer "
        "%.3f, range %.3f-%.3f\n",
        day.rows, PairedRounds::median(saves.measured), PairedRounds::median(saves.baseline),
        saves.ratios.size(), saves.medianRatio(), saves.lowestRatio(), saves.highestRatio());
    std::printf("files: logger %.1f MB, layer %.1f MB\n", QFileInfo(path).size() / 1e6,
                QFileInfo(rawPath).size() / 1e6);

    logger->btnDataLogEnable_Click();  // Stop: the last save
    std::printf("peak memory at the end: %.0f MB\n", peakMegabytes());
    Prompts::setResponder(nullptr);
    delete logger;
    // A read that failed now and then (a reply late on a loaded machine) is
    // part of a day; a row or a save that went missing is not.
    std::printf("link errors counted over the day: %d\n", KD7M::linkState().CommErrorCount);
    const bool dayWhole = rowsInSheet == day.rows && day.rows == day.seconds && prompts.count == 0;
    if (!dayWhole)
        std::printf("the day did not run whole: %d rows in the sheet, %d prompts\n", rowsInSheet,
                    prompts.count);
    return gapMet && memoryMet && dayWhole ? 0 : 1;
}
