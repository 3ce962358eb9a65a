// Saving a big workbook through the layer against libxlsxwriter writing the
// same cells directly, how long the GUI thread is held meanwhile, and the PDF
// export of a range; each at several sizes to show how it grows.
//   kd7m_spreadsheet_bench [rows ...]     (default 10000 30000 100000)

#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/date_serial.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

using namespace Spreadsheet;

namespace {

constexpr int kColumns = 9;
constexpr int kRuns = 3;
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

// The same cells written straight through libxlsxwriter.
double saveDirectly(const QString& path, int rows) {
    const double start = serialFromDateTime(kStart);
    QElapsedTimer timer;
    timer.start();
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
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
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 30000, 100000};
    NoViewer viewer;
    PdfOpener::install(&viewer);
    QTemporaryDir dir;

    std::printf("Workbook save, %d columns (times in ms; ratio = layer / libxlsxwriter direct)\n", kColumns);
    std::printf("%8s %12s %12s %7s %14s %12s\n", "rows", "direct", "layer", "ratio", "GUI held max",
                "ms/1k rows");
    for (int rows : sizes) {
        Application app;
        const WorkbookPtr book = makeWorkbook(app, rows);
        // Best of three runs each, taken in turns.
        double direct = 1e300;
        LayerSave layer{1e300, 0};
        for (int run = 0; run < kRuns; ++run) {
            direct = std::min(direct, saveDirectly(dir.filePath(QStringLiteral("direct.xlsx")), rows));
            const LayerSave once = saveThroughLayer(book, dir.filePath(QStringLiteral("layer.xlsx")));
            layer.totalMs = std::min(layer.totalMs, once.totalMs);
            layer.longestHoldMs = std::max(layer.longestHoldMs, once.longestHoldMs);
        }
        std::printf("%8d %12.1f %12.1f %7.2f %14.1f %12.2f\n", rows, direct, layer.totalMs,
                    layer.totalMs / direct, layer.longestHoldMs, layer.totalMs / rows * 1000);
        app.quit();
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
