// What a report costs whose template is a workbook made by hand to cost as
// much as a file can, or one of the largest the program makes itself: the
// configuration report run whole, with the file in place of its template,
// against the emulated meter (the read, the report's cells written while the
// sheet window shows them, the PDF of A1:I39), in processor time and the
// peak memory of the process that ran it.
//   kd7m_crafted_workbook_bench [--rounds N] [--give-up S] [name ...]
// (default 3 rounds; a process still at work after S seconds, default 120, is
// stopped and its file counts as over the limit; names choose the files whose
// names contain one of them).
// Every report runs in a process of its own, in paired rounds with the
// report on its shipped template as the baseline, the order alternating from
// round to round; the figures are the medians of the rounds. A file's sheet
// is renamed to the report's, "Cfg_log", so that the report fills it. Exits
// with 1 when a report fails (one that should be made is not, or a file is
// refused other than as damaged), or takes more than 2 s of processor time
// beyond the baseline's, or its process more than 300 MB.

#include <sys/wait.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/paired_rounds.h"
#include "link/startup_tables.h"
#include "main_window/form_main.h"
#include "main_window/report_gases.h"
#include "platform/prompts.h"
#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "reports/config_report.h"
#include "reports/report_engine.h"
#include "tests/spreadsheet/crafted_workbooks.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

using namespace Spreadsheet;

namespace {

constexpr int kDefaultRounds = 3;
constexpr double kMaxBeyondMs = 2000;
constexpr double kMaxPeakMiB = 300;
const char* const kTemplateName = "KD7M_cfg_log.xls";
const QByteArray kSheetName = "Cfg_log";

// The processor time of this process so far, every thread's: on a loaded
// machine it tells what the work costs, where the clock also counts the
// waits for a processor.
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The report's boxes, kept; each is answered as a person would, with OK.
class KeptMessages : public Prompts::Responder {
  public:
    Prompts::Answer message(const Prompts::Message& m) override {
        texts << m.text;
        return Prompts::Answer::Ok;
    }
    QString input(const Prompts::Input&) override { return {}; }
    QString file(const Prompts::FileDialog&) override { return {}; }
    QStringList texts;
};

class KeptPdfs : public PdfOpener {
  public:
    bool open(const QString& path) override {
        opened << path;
        return true;
    }
    QStringList opened;
};

// In the child: the configuration report with the template of `folder`.
// Prints "made|refused|failed <cpu ms> <clock ms> <peak KiB>", then the
// report's message, if any.
int reportOne(const QString& folder) {
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Globals::InitTables();
    ReportGases::rebuild();
    KeptMessages messages;
    Prompts::setResponder(&messages);
    KeptPdfs pdfs;
    PdfOpener::install(&pdfs);
    Form_main window;
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    if (!window.MSComm1.setPortOpen(true)) return 1;
    Reports::SetReportTemplateFolder(folder);

    QElapsedTimer clock;
    clock.start();
    const double cpuStart = cpuMs();
    Reports::Command_config_log_Click(window);
    const double cpu = cpuMs() - cpuStart, wall = double(clock.nsecsElapsed()) / 1e6;

    const QString message = messages.texts.join(QStringLiteral(" | "));
    const char* outcome = "failed";
    if (messages.texts.isEmpty() && pdfs.opened.size() == 1 && QFileInfo(pdfs.opened.front()).size() > 0)
        outcome = "made";
    else if (messages.texts.size() == 1 &&
             message.startsWith(QStringLiteral("Error while creating config file")) &&
             message.contains(QStringLiteral(" is damaged: ")) && pdfs.opened.isEmpty())
        outcome = "refused";
    std::printf("%s %.3f %.3f %ld\n%s\n", outcome, cpu, wall, peakKiB(),
                qPrintable(QString(message).replace(folder, QStringLiteral("<folder>"))));
    Prompts::setResponder(nullptr);
    PdfOpener::install(nullptr);
    return 0;
}

struct Figures {
    std::string outcome;
    double cpuMs = 0, wallMs = 0;
    long peakKiB = 0;
    std::string message;
};

int giveUpSeconds = 120;

bool runChild(const char* self, const QString& folder, Figures& figures) {
    const std::string command = "timeout " + std::to_string(giveUpSeconds) + " '" + self + "' --one '" +
                                QFile::encodeName(folder).toStdString() + "' 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    if (!child) return false;
    char outcome[16] = {};
    const int got =
        std::fscanf(child, "%15s %lf %lf %ld", outcome, &figures.cpuMs, &figures.wallMs, &figures.peakKiB);
    char line[4096] = {};
    (void)std::fgets(line, sizeof line, child);  // the end of the figures' line
    figures.message.clear();
    if (std::fgets(line, sizeof line, child)) figures.message = line;
    if (!figures.message.empty() && figures.message.back() == '\n') figures.message.pop_back();
    figures.outcome = outcome;
    const int exit = pclose(child);
    if (WIFEXITED(exit) && WEXITSTATUS(exit) == 124) {
        figures = Figures{"stopped", giveUpSeconds * 1000.0, giveUpSeconds * 1000.0, 0, "still at work"};
        return true;
    }
    return exit == 0 && got == 4;
}

void renameFirstSheet(QByteArray& workbook) {
    const QByteArray opening = "<sheet name=\"";
    const qsizetype from = workbook.indexOf(opening);
    if (from < 0) return;
    const qsizetype name = from + opening.size(), end = workbook.indexOf('"', name);
    if (end > name) workbook.replace(name, end - name, kSheetName);
}

// The file as the report's template in a folder of its own, its first sheet
// named as the report's.
bool placeAsTemplate(const QString& source, const QString& folder) {
    QDir().mkpath(folder);
    const QByteArray target = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kTemplateName)));
    int error = 0;
    zip_t* in = zip_open(QFile::encodeName(source).constData(), ZIP_RDONLY, &error);
    if (!in) return false;
    zip_t* out = zip_open(target.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out) {
        zip_discard(in);
        return false;
    }
    std::deque<QByteArray> parts;  // kept until the archive is written
    bool ok = true;
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(in, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_file_t* entry = zip_fopen_index(in, zip_uint64_t(i), 0);
        ok = entry && zip_stat_index(in, zip_uint64_t(i), 0, &stat) == 0;
        if (!ok) break;
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        ok = zip_fread(entry, data.data(), stat.size) == zip_int64_t(stat.size);
        zip_fclose(entry);
        if (std::string(stat.name) == "xl/workbook.xml") renameFirstSheet(data);
        parts.push_back(data);
        zip_source_t* part = zip_source_buffer(out, parts.back().constData(), zip_uint64_t(data.size()), 0);
        ok = ok && part && zip_file_add(out, stat.name, part, ZIP_FL_OVERWRITE) >= 0;
    }
    zip_discard(in);
    if (!ok) {
        zip_discard(out);
        return false;
    }
    return zip_close(out) == 0;
}

// A workbook as the data logger writes it, of a time stamp and eight values
// a row, as the spreadsheet bench builds it.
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
    QString source;
    bool mustBeMade = false;  // a file the reader takes, whose report must be made
    QString folder = {};
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--one") {
        // The report's PDF goes to the Documents folder of a home of its own.
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        QDir(home.path()).mkpath(QStringLiteral("Documents"));
        QApplication qtApp(argc, argv);
        return reportOne(QFile::decodeName(argv[2]));
    }
    QApplication qtApp(argc, argv);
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
    const QString baseline = programDir.path();
    std::vector<File> files;
    // The certificate's template is protected: the configuration report cannot fill it.
    for (const char* name :
         {"KD7M_cfg_log.xls", "KD7M_events_log.xls", "KD7M_HXL_log.xls", "KD7M_24hrs_log.xls"})
        files.push_back(
            {std::string("template ") + name, programDir.filePath(QString::fromLatin1(name)), true});
    for (int rows : {50000}) {
        const QString logger = dir.filePath(QStringLiteral("logger%1.xlsx").arg(rows));
        if (!writeLoggerWorkbook(logger, rows)) {
            std::fprintf(stderr, "the logger's workbook could not be written\n");
            return 1;
        }
        files.push_back({"logger's workbook, " + std::to_string(rows) + " rows x 9", logger, true});
    }
    int n = 0;
    for (const CraftedWorkbooks::CraftedTemplate& crafted : CraftedWorkbooks::costlyTemplates()) {
        const QString path = dir.filePath(QStringLiteral("crafted%1.xlsx").arg(++n));
        if (!crafted.write(path, 1)) {
            std::fprintf(stderr, "%s could not be written\n", crafted.name);
            return 1;
        }
        files.push_back({crafted.name, path, true});
    }
    {
        const QString path = dir.filePath(QStringLiteral("crafted%1.xlsx").arg(++n));
        if (!CraftedWorkbooks::reversedTallMerge(path)) return 1;
        files.push_back({"one merged area D1048576:G14", path, true});
    }
    for (const CraftedWorkbooks::Crafted& crafted : CraftedWorkbooks::costlyFiles()) {
        const QString path = dir.filePath(QStringLiteral("crafted%1.xlsx").arg(++n));
        if (!crafted.write(path)) {
            std::fprintf(stderr, "%s could not be written\n", crafted.name);
            return 1;
        }
        files.push_back({crafted.name, path, false});
    }
    n = 0;
    for (File& file : files) {
        if (!isChosen(file.name)) continue;
        file.folder = dir.filePath(QStringLiteral("report%1").arg(++n));
        if (!placeAsTemplate(file.source, file.folder)) {
            std::fprintf(stderr, "%s could not be placed as the template\n", file.name.c_str());
            return 1;
        }
    }

    std::printf(
        "The configuration report with each file as its template, each report in a process of its own,\n"
        "%d paired rounds against the report on its shipped template; medians (ratio: of the rounds'\n"
        "processor times, file / template). Limits: %.0f ms of processor time beyond the template's\n"
        "(the clock's count the waits of a loaded machine, and the report's pauses), %.0f MB at the peak.\n",
        rounds, kMaxBeyondMs, kMaxPeakMiB);
    std::printf("%-52s %7s %9s %9s %7s %9s %7s %4s  %s\n", "file", "disk KB", "cpu ms", "beyond", "ratio",
                "clock ms", "peak MB", "", "outcome");
    bool withinLimits = true;
    for (const File& file : files) {
        if (!isChosen(file.name)) continue;
        std::vector<double> cpu, baseCpu, wall, peak;
        Figures last;
        bool failed = false;
        const PairedRounds::Result result = PairedRounds::run(
            rounds, rounds * 2,
            [&] {
                Figures base;
                if (!runChild(argv[0], baseline, base) || base.outcome != "made") return 0.0;
                baseCpu.push_back(base.cpuMs);
                return base.cpuMs;
            },
            [&] {
                if (!runChild(argv[0], file.folder, last)) return 0.0;
                failed = failed || last.outcome == "failed" || last.outcome == "stopped" ||
                         (file.mustBeMade && last.outcome != "made");
                cpu.push_back(last.cpuMs);
                wall.push_back(last.wallMs);
                peak.push_back(double(last.peakKiB) / 1024.0);
                return std::max(last.cpuMs, 1e-3);
            });
        if (result.empty()) {
            std::fprintf(stderr, "%s: every round failed\n", file.name.c_str());
            return 1;
        }
        using PairedRounds::median;
        const double beyond = median(cpu) - median(baseCpu), peakMiB = median(peak);
        const bool within = !failed && beyond <= kMaxBeyondMs && peakMiB <= kMaxPeakMiB;
        withinLimits = withinLimits && within;
        std::printf("%-52s %7lld %9.1f %9.1f %7.2f %9.1f %7.0f %4s  %s%s%s\n", file.name.c_str(),
                    QFileInfo(file.source).size() / 1024, median(cpu), beyond, result.medianRatio(),
                    median(wall), peakMiB, within ? "" : "OVER", last.outcome.c_str(),
                    last.message.empty() ? "" : ": ", last.message.c_str());
        std::fflush(stdout);
    }
    return withinLimits ? 0 : 1;
}
