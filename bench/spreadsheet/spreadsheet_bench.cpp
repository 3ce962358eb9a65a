// Saving a big workbook through the layer against libxlsxwriter writing the
// same cells directly, how long the GUI thread is held meanwhile, what building
// the rows cell by cell costs it, the peak memory of a save, and the PDF export
// of a range; each at several sizes to show how it grows.
//   kd7m_spreadsheet_bench [--rounds N] [rows ...]     (default 10000 30000 100000)
// Every save runs in a process of its own, the two kinds in alternating paired
// rounds, so that neither inherits the other's memory or leftovers and load on
// the machine falls on both alike; the figure is the median of the rounds'
// ratios. Single rounds spread widely on a loaded machine (0.7-1.6), so the
// median needs many of them to come out alike from run to run. A round whose
// save failed or whose file does not read back with every cell it was given
// is left out and counted; exits with 1 when any was, when an export failed,
// or when the GUI thread was held too long.

#include <xlsxwriter.h>
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/paired_rounds.h"
#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/date_serial.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

using namespace Spreadsheet;

namespace {

constexpr int kColumns = 9;
constexpr int kDefaultRounds = 61;
constexpr double kHoldGoalMs = 50;
const QDateTime kStart(QDate(2024, 3, 3), QTime(9, 5, 7));

double valueAt(int row, int column) { return row * 0.5 + column * 1.25; }

class NoViewer : public PdfOpener {
  public:
    bool open(const QString&) override { return true; }
};

WorkbookPtr makeWorkbook(Application& app, int rows) {
    const WorkbookPtr book = app.workbooks().add().value();
    const WorksheetPtr sheet = book->activeSheet();
    (void)sheet->range(QStringLiteral("A:A")).setColumnWidth(18);
    (void)sheet->range(QStringLiteral("B:I")).setColumnWidth(11);
    for (int row = 1; row <= rows; ++row) {
        Range stamp = sheet->cells(row, 1);
        (void)stamp.setNumberFormat(QStringLiteral("m/d/yy h:mm:ss"));
        (void)stamp.setHorizontalAlignment(HorizontalAlignment::Center);
        (void)stamp.setValue(kStart.addSecs(row));
        for (int column = 2; column <= kColumns; ++column) {
            Range cell = sheet->cells(row, column);
            (void)cell.setHorizontalAlignment(HorizontalAlignment::Center);
            (void)cell.setValue(valueAt(row, column));
        }
    }
    return book;
}

// The same cells written straight through libxlsxwriter, in the constant-memory
// mode that the layer uses for a workbook without merged ranges.
double saveDirectly(const QString& path, int rows) {
    const double start = serialFromDateTime(kStart);
    QElapsedTimer timer;
    timer.start();
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!workbook) return -1;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
    lxw_format* stamp = workbook_add_format(workbook);
    format_set_num_format(stamp, "m/d/yy h:mm:ss");
    format_set_align(stamp, LXW_ALIGN_CENTER);
    lxw_format* centred = workbook_add_format(workbook);
    format_set_align(centred, LXW_ALIGN_CENTER);
    worksheet_set_column(sheet, 0, 0, 18, nullptr);
    worksheet_set_column(sheet, 1, 8, 11, nullptr);
    for (int row = 1; row <= rows; ++row) {
        worksheet_write_number(sheet, lxw_row_t(row - 1), 0, start + row / 86400.0, stamp);
        for (int column = 2; column <= kColumns; ++column)
            worksheet_write_number(sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), valueAt(row, column),
                                   centred);
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        std::fprintf(stderr, "direct save failed: %s\n", lxw_strerror(closed));
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

struct LayerSave {
    double totalMs = -1;       // negative when the save failed
    double longestHoldMs = 0;  // how much later than due a timer's tick came, at the most
};

// The time this thread has waited for a core so far (the scheduler's counter).
qint64 runQueueWaitNs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    stat >> running >> waiting;
    return waiting;
}

// How long the GUI thread is held: a timer due every millisecond, its
// lateness at each tick less the time the thread waited for a core meanwhile
// (on a loaded machine a thread that wakes up can wait a hundred milliseconds
// for one, whatever it runs). Between ticks the event loop blocks on its
// events, so the meter takes no core from the save beside it.
LayerSave saveThroughLayer(const WorkbookPtr& book, const QString& path) {
    constexpr qint64 IntervalNs = 1'000'000;
    QElapsedTimer sinceTick;
    qint64 latest = 0, waitedBefore = 0;
    const auto tick = [&] {
        const qint64 waited = runQueueWaitNs();
        latest = std::max(latest, sinceTick.nsecsElapsed() - IntervalNs - (waited - waitedBefore));
        waitedBefore = waited;
        sinceTick.restart();
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    QElapsedTimer timer;
    timer.start();
    waitedBefore = runQueueWaitNs();
    sinceTick.start();
    ticker.start();
    const Status saved = book->saveAs(path);
    tick();
    ticker.stop();
    const double totalMs = timer.nsecsElapsed() / 1e6;
    if (!saved) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error()));
        return {};
    }
    return {totalMs, std::max<qint64>(latest, 0) / 1e6};
}

// Whether the saved file holds the cells written, and nothing else: its sheet
// unpacked and read element by element, every row of the nine columns with its
// number (the stamp as its date serial). Read back after the timing, the same
// way for both kinds of save, so that a save that wrote a broken or short file
// does not count. The program's reader refuses a sheet part this large, as it
// refuses any file that would take its memory.
bool readsBack(const QString& path, int rows) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return false;
    const char* part = "xl/worksheets/sheet1.xml";
    zip_stat_t stat;
    zip_stat_init(&stat);
    QByteArray xml;
    if (zip_stat(archive, part, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        xml.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen(archive, part, 0);
        if (!file || zip_fread(file, xml.data(), stat.size) != zip_int64_t(stat.size)) xml.clear();
        if (file) zip_fclose(file);
    }
    zip_close(archive);
    const double start = serialFromDateTime(kStart);
    QXmlStreamReader reader(xml);
    int row = 0, column = 0, values = 0;  // values: the cells of the row that held their number
    bool cellsRight = !xml.isEmpty();
    while (cellsRight && !reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView name = reader.name();
        if (name == u"row") {
            cellsRight = values == (row ? kColumns : 0) &&
                         reader.attributes().value(QStringLiteral("r")).toInt() == ++row;
            column = values = 0;
        } else if (name == u"c") {
            const QStringView type = reader.attributes().value(QStringLiteral("t"));
            cellsRight = ++column <= kColumns && (type.isEmpty() || type == u"n");
        } else if (name == u"v") {
            bool isNumber = false;
            const double number = reader.readElementText().toDouble(&isNumber);
            const double expected = column == 1 ? start + row / 86400.0 : valueAt(row, column);
            cellsRight = isNumber && ++values == column && std::abs(number - expected) < 1e-9;
        }
    }
    return cellsRight && !reader.hasError() && row == rows && values == kColumns;
}

// The process's resident memory now and at its peak, from its own counters.
struct Memory {
    long residentKiB = 0;
    long peakKiB = 0;
};

Memory memoryNow() {
    Memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) m.residentKiB = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peakKiB = std::atol(line.c_str() + 6);
    }
    return m;
}

// One save in this process: "direct" or "layer". Prints one line of figures.
int runOneSave(const std::string& kind, int rows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (kind == "direct") {
        const Memory before = memoryNow();
        const double ms = saveDirectly(path, rows);
        const long peakKiB = memoryNow().peakKiB;
        if (ms < 0 || !readsBack(path, rows)) return 1;
        std::printf("%.3f 0 0 %ld %ld\n", ms, before.residentKiB, peakKiB);
        return 0;
    }
    Application app;
    QElapsedTimer building;
    building.start();
    const WorkbookPtr book = makeWorkbook(app, rows);
    const double buildMs = building.nsecsElapsed() / 1e6;
    const Memory before = memoryNow();
    const LayerSave saved = saveThroughLayer(book, path);
    const long peakKiB = memoryNow().peakKiB;
    app.quit();
    if (saved.totalMs < 0 || !readsBack(path, rows)) return 1;
    std::printf("%.3f %.3f %.3f %ld %ld\n", saved.totalMs, saved.longestHoldMs, buildMs, before.residentKiB,
                peakKiB);
    return 0;
}

struct SaveFigures {
    double totalMs = 0, holdMs = 0, buildMs = 0;
    long residentBeforeKiB = 0, peakKiB = 0;
};

bool runChild(const char* self, const std::string& kind, int rows, SaveFigures& figures) {
    const std::string command = std::string("'") + self + "' --one " + kind + " " + std::to_string(rows);
    FILE* child = popen(command.c_str(), "r");
    if (!child) return false;
    const int read = std::fscanf(child, "%lf %lf %lf %ld %ld", &figures.totalMs, &figures.holdMs,
                                 &figures.buildMs, &figures.residentBeforeKiB, &figures.peakKiB);
    return pclose(child) == 0 && read == 5;
}

using PairedRounds::median;

double exportPdf(const WorkbookPtr& book, const QString& path, int rows) {
    QElapsedTimer timer;
    timer.start();
    const Status exported =
        book->activeSheet()->range(QStringLiteral("A1:I%1").arg(rows)).exportAsPdf(path, true);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (exported) return ms;
    std::fprintf(stderr, "export failed: %s\n", qPrintable(exported.error()));
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--one") return runOneSave(argv[2], std::atoi(argv[3]));
    std::vector<int> sizes;
    int rounds = kDefaultRounds;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {10000, 30000, 100000};
    NoViewer viewer;
    PdfOpener::install(&viewer);
    QTemporaryDir dir;

    std::printf("Workbook save, %d columns, %d paired rounds, each save in a process of its own\n", kColumns,
                rounds);
    std::printf("(medians; ratio = median of the rounds' layer / libxlsxwriter direct, with its range)\n");
    std::printf("%8s %10s %10s %6s %11s %12s %11s %12s %12s\n", "rows", "direct ms", "layer ms", "ratio",
                "range", "GUI held ms", "build ms", "direct peak", "layer peak");
    bool allValid = true;
    double longestHoldMs = 0;
    for (int rows : sizes) {
        // Every save of both kinds, the failed ones too, in the order of the rounds.
        std::vector<SaveFigures> directRuns, layerRuns;
        const auto save = [&](const char* kind, std::vector<SaveFigures>& runs) {
            SaveFigures figures;
            if (!runChild(argv[0], kind, rows, figures)) {
                std::fprintf(stderr, "a %s save of %d rows failed or did not read back\n", kind, rows);
                figures.totalMs = -1;
            }
            runs.push_back(figures);
            return figures.totalMs;
        };
        const PairedRounds::Result result = PairedRounds::run(
            rounds, 3 * rounds, [&] { return save("direct", directRuns); },
            [&] { return save("layer", layerRuns); });
        allValid &= result.invalid == 0;
        if (result.empty()) {
            std::printf("%8d no valid round: every round had a save that failed or did not read back\n",
                        rows);
            continue;
        }
        std::vector<double> hold, build, directPeak, layerPeak, layerBefore;
        for (const int round : result.validRounds) {
            const SaveFigures& d = directRuns[std::size_t(round)];
            const SaveFigures& l = layerRuns[std::size_t(round)];
            hold.push_back(l.holdMs);
            build.push_back(l.buildMs);
            directPeak.push_back(d.peakKiB / 1024.0);
            layerPeak.push_back(l.peakKiB / 1024.0);
            layerBefore.push_back(l.residentBeforeKiB / 1024.0);
        }
        longestHoldMs = std::max(longestHoldMs, *std::max_element(hold.begin(), hold.end()));
        std::printf("%8d %10.1f %10.1f %6.2f %5.2f-%-5.2f %12.1f %11.1f %9.0f MB %9.0f MB\n", rows,
                    median(result.baseline), median(result.measured), result.medianRatio(),
                    result.lowestRatio(), result.highestRatio(), median(hold), median(build),
                    median(directPeak), median(layerPeak));
        std::printf(
            "%8s layer: %.0f MB resident before its save (the rows as built), peak %.0f MB during it; "
            "%zu valid rounds, %d left out with a save that failed or did not read back\n",
            "", median(layerBefore), median(layerPeak), result.ratios.size(), result.invalid);
    }
    const bool holdMet = longestHoldMs < kHoldGoalMs;
    std::printf("every save of both kinds read back whole: %s\n", allValid ? "yes" : "NO");
    std::printf("longest hold of the GUI thread in a layer's save: %.1f ms   (goal: under %.0f ms: %s)\n",
                longestHoldMs, kHoldGoalMs, holdMet ? "met" : "NOT met");

    std::printf("\nPDF export of a range A1:I<rows> (times in ms)\n");
    std::printf("%8s %12s %12s\n", "rows", "export", "ms/1k rows");
    std::vector<int> pdfSizes = {1000};
    for (int rows : sizes) pdfSizes.push_back(rows);
    for (int rows : pdfSizes) {
        Application app;
        const WorkbookPtr book = makeWorkbook(app, rows);
        const QString path = dir.filePath(QStringLiteral("range.pdf"));
        const double ms = exportPdf(book, path, rows);
        allValid &= ms > 0;
        if (ms > 0)
            std::printf("%8d %12.1f %12.2f\n", rows, ms, ms / rows * 1000);
        else
            std::printf("%8d %12s\n", rows, "failed");
        app.quit();
    }
    PdfOpener::install(nullptr);
    return allValid && holdMet ? 0 : 1;
}
