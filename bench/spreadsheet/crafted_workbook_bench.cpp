// What reading a workbook costs, for files made by hand to cost as much as a
// small file can, and for the largest files the program makes itself: the
// time to open each one (read or refused), the time to export the range of
// the configuration report from it when it reads, and the peak memory of the
// process that did both.
//   kd7m_crafted_workbook_bench [--rounds N] [--give-up S] [name ...]
// (default 3 rounds; a process still reading after S seconds, default 120, is
// stopped and its file counts as over the limit; names choose the files whose
// names contain one of them).
// Every file is read in a process of its own, in paired rounds with the
// configuration report's template read the same way as the baseline, the
// order alternating from round to round; the figures are the medians of the
// rounds. Exits with 1 when a file takes more than 2 s to read or to export,
// or its process more than 300 MB.

#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/paired_rounds.h"
#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "tests/spreadsheet/crafted_workbooks.h"

using namespace Spreadsheet;

namespace {

constexpr int kDefaultRounds = 3;
constexpr double kMaxMs = 2000;
constexpr double kMaxPeakMiB = 300;
const char* const kRange = "A1:I39";  // the configuration report's

class NoViewer : public PdfOpener {
  public:
    bool open(const QString&) override { return true; }
};

// The processor time of this process so far: on a loaded machine it tells
// what the work costs, where the time on the clock also counts the waits
// for a processor.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// In the child: opens the file and exports the range when it reads. Prints
// "read|refused <open ms> <open cpu ms> <export ms> <export cpu ms> <peak KiB>",
// then the refusal.
int openOne(const QString& path) {
    NoViewer viewer;
    PdfOpener::install(&viewer);
    Application app;
    QElapsedTimer timer;
    timer.start();
    double cpuStart = cpuMs();
    const Result<WorkbookPtr> book = app.workbooks().open(path);
    const double openMs = timer.nsecsElapsed() / 1e6, openCpuMs = cpuMs() - cpuStart;
    double exportMs = 0, exportCpuMs = 0;
    if (book) {
        timer.restart();
        cpuStart = cpuMs();
        const Status exported = book.value()
                                    ->activeSheet()
                                    ->range(QString::fromLatin1(kRange))
                                    .exportAsPdf(path + QStringLiteral(".pdf"), true);
        exportMs = timer.nsecsElapsed() / 1e6;
        exportCpuMs = cpuMs() - cpuStart;
        if (!exported) std::fprintf(stderr, "export failed: %s\n", qPrintable(exported.error()));
    }
    std::printf("%s %.3f %.3f %.3f %.3f %ld\n%s\n", book ? "read" : "refused", openMs, openCpuMs, exportMs,
                exportCpuMs, peakKiB(),
                book ? "" : qPrintable(QString(book.error()).replace(path, QStringLiteral("<path>"))));
    app.quit();
    PdfOpener::install(nullptr);
    return 0;
}

struct Figures {
    bool read = false;
    double openMs = 0, openCpuMs = 0, exportMs = 0, exportCpuMs = 0;
    long peakKiB = 0;
    std::string message;
};

int giveUpSeconds = 120;

bool runChild(const char* self, const QString& path, Figures& figures) {
    const std::string command = "timeout " + std::to_string(giveUpSeconds) + " '" + self + "' --one '" +
                                QFile::encodeName(path).toStdString() + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return false;
    char status[16] = {};
    const int got =
        std::fscanf(child, "%15s %lf %lf %lf %lf %ld ", status, &figures.openMs, &figures.openCpuMs,
                    &figures.exportMs, &figures.exportCpuMs, &figures.peakKiB);
    char line[4096] = {};
    if (std::fgets(line, sizeof line, child)) figures.message = line;
    if (!figures.message.empty() && figures.message.back() == '\n') figures.message.pop_back();
    figures.read = std::string(status) == "read";
    const int exit = pclose(child);
    if (WIFEXITED(exit) && WEXITSTATUS(exit) == 124) {
        figures =
            Figures{false, giveUpSeconds * 1000.0, giveUpSeconds * 1000.0, 0, 0, 0, "stopped: still reading"};
        return true;
    }
    return exit == 0 && got == 6;
}

// A workbook as the data logger writes it, of a time stamp and eight values
// a row, as the spreadsheet bench builds it. The reader takes up to about
// 53,000 such rows, a sheet of 16 MB.
bool writeLoggerWorkbook(const QString& path, int rows) {
    Application app;
    const WorkbookPtr book = app.workbooks().add().value();
    const WorksheetPtr sheet = book->activeSheet();
    const QDateTime start(QDate(2024, 3, 3), QTime(9, 5, 7));
    (void)sheet->range(QStringLiteral("A:A")).setColumnWidth(18);
    for (int row = 1; row <= rows; ++row) {
        Range stamp = sheet->cells(row, 1);
        (void)stamp.setNumberFormat(QStringLiteral("m/d/yy h:mm:ss"));
        (void)stamp.setValue(start.addSecs(row));
        for (int column = 2; column <= 9; ++column)
            (void)sheet->cells(row, column).setValue(row * 0.5 + column);
    }
    const bool saved = book->saveAs(path).ok();
    app.quit();
    return saved;
}

struct File {
    std::string name;
    QString path;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--one") return openOne(QFile::decodeName(argv[2]));
    int rounds = kDefaultRounds;
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--give-up" && i + 1 < argc)
            giveUpSeconds = std::max(1, std::atoi(argv[++i]));
        else
            chosen.push_back(arg);
    }
    const auto isChosen = [&chosen](const std::string& name) {
        return chosen.empty() || std::any_of(chosen.begin(), chosen.end(), [&name](const std::string& part) {
                   return name.find(part) != std::string::npos;
               });
    };

    QTemporaryDir dir;
    // The processes' own folder, which Qt otherwise warns of in every one.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString baseline = programDir.filePath(QStringLiteral("KD7M_cfg_log.xls"));
    std::vector<File> files;
    for (const char* name : {"KD7M_cfg_log.xls", "KD7M_events_log.xls", "KD7M_HXL_log.xls",
                             "KD7M_24hrs_log.xls", "Verimo_certificate.xls"})
        files.push_back({std::string("template ") + name, programDir.filePath(QString::fromLatin1(name))});
    for (int rows : {50000, 100000}) {
        const QString logger = dir.filePath(QStringLiteral("logger%1.xlsx").arg(rows));
        if (!writeLoggerWorkbook(logger, rows)) {
            std::fprintf(stderr, "the logger's workbook could not be written\n");
            return 1;
        }
        files.push_back({"logger's workbook, " + std::to_string(rows) + " rows x 9", logger});
    }
    int n = 0;
    for (const CraftedWorkbooks::Crafted& crafted : CraftedWorkbooks::costlyFiles()) {
        const QString path = dir.filePath(QStringLiteral("crafted%1.xlsx").arg(++n));
        if (!crafted.write(path)) {
            std::fprintf(stderr, "%s could not be written\n", crafted.name);
            return 1;
        }
        files.push_back({crafted.name, path});
    }

    std::printf(
        "Opening each workbook in a process of its own, %d paired rounds against the configuration\n"
        "report's template; medians (ratio: of the rounds' open times, file / template). The export\n"
        "is of %s when the file reads. Limits, on the processor times (the clock's count the waits\n"
        "of a loaded machine): %.0f ms to open, %.0f ms to export, %.0f MB at the peak.\n",
        rounds, kRange, kMaxMs, kMaxMs, kMaxPeakMiB);
    std::printf("%-44s %7s %9s %9s %8s %9s %9s %7s %4s  %s\n", "file", "disk KB", "open ms", "open cpu",
                "ratio", "export ms", "exp. cpu", "peak MB", "", "outcome");
    bool withinLimits = true;
    for (const File& file : files) {
        if (!isChosen(file.name)) continue;
        std::vector<double> open, openCpu, exported, exportedCpu, peak;
        Figures last;
        const PairedRounds::Result result = PairedRounds::run(
            rounds, rounds * 2,
            [&] {
                Figures base;
                return runChild(argv[0], baseline, base) ? base.openMs : 0;
            },
            [&] {
                if (!runChild(argv[0], file.path, last)) return 0.0;
                open.push_back(last.openMs);
                openCpu.push_back(last.openCpuMs);
                exported.push_back(last.exportMs);
                exportedCpu.push_back(last.exportCpuMs);
                peak.push_back(last.peakKiB / 1024.0);
                return std::max(last.openMs, 1e-3);
            });
        if (result.empty()) {
            std::fprintf(stderr, "%s: every round failed\n", file.name.c_str());
            return 1;
        }
        using PairedRounds::median;
        const double peakMiB = median(peak);
        const bool within =
            median(openCpu) <= kMaxMs && median(exportedCpu) <= kMaxMs && peakMiB <= kMaxPeakMiB;
        withinLimits = withinLimits && within;
        std::printf("%-44s %7lld %9.1f %9.1f %8.2f %9.1f %9.1f %7.0f %4s  %s\n", file.name.c_str(),
                    QFileInfo(file.path).size() / 1024, median(open), median(openCpu), result.medianRatio(),
                    median(exported), median(exportedCpu), peakMiB, within ? "" : "OVER",
                    last.read ? "read" : last.message.c_str());
        std::fflush(stdout);
    }
    return withinLimits ? 0 : 1;
}
