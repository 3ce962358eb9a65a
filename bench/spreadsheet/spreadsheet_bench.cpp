// Saving a big workbook through the layer against libxlsxwriter writing the
// same cells directly, how long the GUI thread is held meanwhile, what building
// the rows cell by cell costs it, the peak memory of a save, and the PDF export
// of a range; each at several sizes to show how it grows.
//   kd7m_spreadsheet_bench [--rounds N] [rows ...]     (default 10000 30000 100000)
// Every save runs in a process of its own, the two kinds in alternating paired
// rounds, so that neither inherits the other's memory or leftovers and load on
// the machine falls on both alike; the figure is the median of the rounds'
// ratios. Single rounds spread widely on a loaded machine (0.7-1.6), so the
// median needs many of them to come out alike from run to run.

#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/date_serial.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

using namespace Spreadsheet;

namespace {

constexpr int kColumns = 9;
constexpr int kDefaultRounds = 61;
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
    workbook_close(workbook);
    return timer.nsecsElapsed() / 1e6;
}

struct LayerSave {
    double totalMs = 0;
    double longestHoldMs = 0;  // longest time the GUI thread answered no event
};

LayerSave saveThroughLayer(const WorkbookPtr& book, const QString& path) {
    // A timer that fires whenever the GUI thread is free shows how long it is held.
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    const Status saved = book->saveAs(path);
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    ticker.stop();
    if (!saved) std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error()));
    return {timer.nsecsElapsed() / 1e6, longest};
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
        std::printf("%.3f 0 0 %ld %ld\n", ms, before.residentKiB, memoryNow().peakKiB);
        return 0;
    }
    Application app;
    QElapsedTimer building;
    building.start();
    const WorkbookPtr book = makeWorkbook(app, rows);
    const double buildMs = building.nsecsElapsed() / 1e6;
    const Memory before = memoryNow();
    const LayerSave saved = saveThroughLayer(book, path);
    std::printf("%.3f %.3f %.3f %ld %ld\n", saved.totalMs, saved.longestHoldMs, buildMs, before.residentKiB,
                memoryNow().peakKiB);
    app.quit();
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double exportPdf(const WorkbookPtr& book, const QString& path, int rows) {
    QElapsedTimer timer;
    timer.start();
    const Status exported =
        book->activeSheet()->range(QStringLiteral("A1:I%1").arg(rows)).exportAsPdf(path, true);
    if (!exported) std::fprintf(stderr, "export failed: %s\n", qPrintable(exported.error()));
    return timer.nsecsElapsed() / 1e6;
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
    for (int rows : sizes) {
        std::vector<double> ratios, direct, layer, hold, build, directPeak, layerPeak, layerBefore;
        for (int round = 0; round < rounds; ++round) {
            SaveFigures d, l;
            // Which goes first alternates from round to round.
            const bool directFirst = round % 2 == 0;
            const bool ok = directFirst
                                ? runChild(argv[0], "direct", rows, d) && runChild(argv[0], "layer", rows, l)
                                : runChild(argv[0], "layer", rows, l) && runChild(argv[0], "direct", rows, d);
            if (!ok) {
                std::fprintf(stderr, "a save of %d rows failed\n", rows);
                return 1;
            }
            ratios.push_back(l.totalMs / d.totalMs);
            direct.push_back(d.totalMs);
            layer.push_back(l.totalMs);
            hold.push_back(l.holdMs);
            build.push_back(l.buildMs);
            directPeak.push_back(d.peakKiB / 1024.0);
            layerPeak.push_back(l.peakKiB / 1024.0);
            layerBefore.push_back(l.residentBeforeKiB / 1024.0);
        }
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%8d %10.1f %10.1f %6.2f %5.2f-%-5.2f %12.1f %11.1f %9.0f MB %9.0f MB\n", rows,
                    median(direct), median(layer), median(ratios), *low, *high, median(hold), median(build),
                    median(directPeak), median(layerPeak));
        std::printf(
            "%8s layer: %.0f MB resident before its save (the rows as built), peak %.0f MB during it\n", "",
            median(layerBefore), median(layerPeak));
    }

    std::printf("\nPDF export of a range A1:I<rows> (times in ms)\n");
    std::printf("%8s %12s %12s\n", "rows", "export", "ms/1k rows");
    std::vector<int> pdfSizes = {1000};
    for (int rows : sizes) pdfSizes.push_back(rows);
    for (int rows : pdfSizes) {
        Application app;
        const WorkbookPtr book = makeWorkbook(app, rows);
        const QString path = dir.filePath(QStringLiteral("range.pdf"));
        const double ms = exportPdf(book, path, rows);
        std::printf("%8d %12.1f %12.2f\n", rows, ms, ms / rows * 1000);
        app.quit();
    }
    PdfOpener::install(nullptr);
    return 0;
}
