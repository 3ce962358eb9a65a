// A day of logging at one second with ten parameters, through the logger's
// own window and its run, on a clock of our own:
//  - the longest hold of the GUI thread by a tick and by a save (a heartbeat
//    timer measures the gaps in the event loop while the save is written),
//  - the time of a save against the size of the sheet,
//  - the save at the end of the run beside the spreadsheet layer saving the
//    same rows from a workbook built straight through it, in alternating
//    rounds, as the median of the ratios,
//  - the peak memory of the process after the run.
//   kd7m_logger_bench [seconds]     (default 86400)

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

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

namespace {

constexpr int Parameters = 10;
constexpr int Rounds = 5;
const QDateTime Start(QDate(2026, 3, 2), QTime(0, 0, 0));

double valueOf(int second, int parameter) { return 100.0 + parameter + (second % 600) * 0.01; }

// The longest gap between turns of the event loop while `work` runs.
struct Held {
    double workMs = 0;
    double longestGapMs = 0;
};

template <class Work>
Held measureHold(Work work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    heartbeat.start(1);
    const qint64 begin = clock.nsecsElapsed();
    last = begin;
    work();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - last);
    return {double(end - begin) / 1e6, double(longest) / 1e6};
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same rows written straight through the spreadsheet layer.
Spreadsheet::WorkbookPtr rawWorkbook(Spreadsheet::Application& app, int seconds) {
    using namespace Spreadsheet;
    const WorkbookPtr book = app.workbooks().add().value();
    const WorksheetPtr sheet = book->activeSheet();
    for (int s = 0; s < seconds; ++s) {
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
            (void)cell.setValue(valueOf(s, p));
            (void)cell.setHorizontalAlignment(HorizontalAlignment::Center);
        }
    }
    return book;
}

class Silent : public Prompts::Responder {
  public:
    Prompts::Answer message(const Prompts::Message& m) override {
        std::fprintf(stderr, "prompt: %s\n", qPrintable(m.text));
        return Prompts::Answer::Ok;
    }
    QString input(const Prompts::Input&) override { return {}; }
    QString file(const Prompts::FileDialog&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(60, atoi(argv[1])) : 24 * 3600;
    QTemporaryDir folder;
    SettingsStore::setFolder(folder.path());
    Silent prompts;
    Prompts::setResponder(&prompts);
    Globals::InitTables();

    const QString path = folder.filePath("day.xlsx");
    SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, path);
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    Form_main main;
    QDateTime now = Start;
    main.now = [&now] { return now; };
    Form_log_recorder* logger = LogRecorder::showWindow(main);
    logger->tmrUpdateGrid.stop();
    LogRecorderState& log = LogRecorder::state();
    log.LogParamCount = Parameters;
    for (int p = 0; p < Parameters; ++p) log.LogParamRegisters[std::size_t(p)] = p;

    auto setValues = [&](int s) {
        for (int p = 0; p < Parameters; ++p) log.LogParamValues[std::size_t(p)] = valueOf(s, p);
    };
    setValues(0);
    logger->btnDataLogEnable_Click();
    logger->Timer_log.stop();
    logger->Timer_save_to_file.stop();

    std::printf("logger: %d rows of %d parameters at 1 s\n", seconds, Parameters);
    std::printf("%10s %12s %16s\n", "rows", "save ms", "longest hold ms");
    double longestTickMs = 0;
    QElapsedTimer tickClock;
    std::vector<int> checkpoints;
    for (int n = seconds / 8; n < seconds; n *= 2) checkpoints.push_back(n);
    for (int s = 1; s < seconds; ++s) {
        now = Start.addSecs(s);
        setValues(s);
        tickClock.start();
        logger->Timer_log_Timer();
        longestTickMs = std::max(longestTickMs, double(tickClock.nsecsElapsed()) / 1e6);
        if (std::find(checkpoints.begin(), checkpoints.end(), s) != checkpoints.end()) {
            const Held held = measureHold([&] { logger->Timer_save_to_file_Timer(); });
            std::printf("%10d %12.1f %16.2f\n", s, held.workMs, held.longestGapMs);
        }
    }
    const Held last = measureHold([&] { logger->Timer_save_to_file_Timer(); });
    std::printf("%10d %12.1f %16.2f\n", seconds, last.workMs, last.longestGapMs);
    std::printf("longest tick: %.2f ms\n", longestTickMs);
    std::printf("peak memory after the run: %.0f MB\n", peakMegabytes());

    // The logger's save at the end of the run beside the layer's own save of the same rows.
    Spreadsheet::Application rawApp;
    const Spreadsheet::WorkbookPtr raw = rawWorkbook(rawApp, seconds);
    const QString rawPath = folder.filePath("raw.xlsx");
    std::vector<double> ratios, loggerMs, rawMs;
    for (int round = 0; round < Rounds; ++round) {
        double mine = 0, theirs = 0;
        auto runLogger = [&] { mine = measureHold([&] { logger->Timer_save_to_file_Timer(); }).workMs; };
        auto runRaw = [&] { theirs = measureHold([&] { (void)raw->saveAs(rawPath); }).workMs; };
        if (round % 2 == 0) {
            runLogger();
            runRaw();
        } else {
            runRaw();
            runLogger();
        }
        loggerMs.push_back(mine);
        rawMs.push_back(theirs);
        ratios.push_back(mine / theirs);
    }
    std::printf("save of %d rows: logger %.0f ms, layer %.0f ms (medians); ratio logger/layer %.3f\n",
                seconds, median(loggerMs), median(rawMs), median(ratios));
    std::printf("files: logger %.1f MB, layer %.1f MB\n", QFileInfo(path).size() / 1e6,
                QFileInfo(rawPath).size() / 1e6);

    logger->btnDataLogEnable_Click();
    std::printf("peak memory at the end: %.0f MB\n", peakMegabytes());
    Prompts::setResponder(nullptr);
    delete logger;
    return 0;
}
