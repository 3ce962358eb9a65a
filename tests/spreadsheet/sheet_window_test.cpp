#include "platform/spreadsheet/sheet_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_reader.h"
#include "tests/spreadsheet/crafted_workbooks.h"
#include "tests/support/layout_checks.h"
#include "tests/support/qt_printers.h"

using namespace Spreadsheet;

namespace {

void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

QString shown(SheetWindow* window, int row, int column) {
    return window->model()->index(row - 1, column - 1).data().toString();
}

TEST(SheetWindow, FollowsTheCellsAndClosesAtQuit) {
    Application app;
    const WorksheetPtr sheet = app.workbooks().add().value()->activeSheet();
    app.setVisible(true);
    QPointer<SheetWindow> window = app.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Sheet1")));

    ASSERT_TRUE(sheet->cells(120, 3).setValue(12.5).ok());
    ASSERT_TRUE(sheet->cells(120, 3).setNumberFormat(QStringLiteral("0.00")).ok());
    EXPECT_GE(window->model()->rowCount(), 120);
    EXPECT_EQ(shown(window, 120, 3), QStringLiteral("12.50").replace(u'.', QLocale().decimalPoint()));

    // A second workbook's sheet, once active, takes the window over.
    const WorksheetPtr other = app.workbooks().add().value()->activeSheet();
    ASSERT_TRUE(other->cells(1, 1).setValue(QStringLiteral("other")).ok());
    EXPECT_EQ(shown(window, 1, 1), QStringLiteral("other"));
    ASSERT_TRUE(sheet->activate().ok());
    EXPECT_EQ(shown(window, 120, 3), QStringLiteral("12.50").replace(u'.', QLocale().decimalPoint()));

    app.quit();
    EXPECT_FALSE(window->isVisible());
    runDeferredDeletes();
    EXPECT_FALSE(window);
}

TEST(SheetWindow, StaysWithTheWorkbookWhenTheRunEndsWithoutQuit) {
    QPointer<SheetWindow> window;
    {
        Application app;
        const Result<WorkbookPtr> book =
            app.workbooks().open(QStringLiteral(KD7M_PROGRAM_DIR "/KD7M_cfg_log.xls"));
        ASSERT_TRUE(book.ok());
        app.setVisible(true);
        ASSERT_TRUE(app.activeSheet()->range(QStringLiteral("D20")).setValue(QStringLiteral("SCFM")).ok());
        window = app.window();
    }
    runDeferredDeletes();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shown(window, 20, 4), QStringLiteral("SCFM"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("KD7M_cfg_log.xls")));
    window->close();
    runDeferredDeletes();
    EXPECT_FALSE(window);
}

TEST(SheetWindow, ShowsAtMostWhatACellShowsOfALongText) {
    Application app;
    const WorksheetPtr sheet = app.workbooks().add().value()->activeSheet();
    app.setVisible(true);
    const QString full(kMaxCellText, u'x');
    ASSERT_TRUE(sheet->cells(2, 2).setValue(full).ok());
    EXPECT_EQ(shown(app.window(), 2, 2), full.left(kMaxShownText));
    EXPECT_EQ(sheet->cells(2, 2).text(), full);
    app.quit();
}

QStringList cutCells(const QTableView* view, int firstRow, int firstColumn, int lastRow, int lastColumn) {
    QStringList cuts;
    for (const LayoutChecks::Cut& cut :
         LayoutChecks::cutCellTexts(view, firstRow, firstColumn, lastRow, lastColumn))
        cuts << QStringLiteral("%1 needs %2 px, has %3")
                    .arg(cut.text.left(40))
                    .arg(cut.needed)
                    .arg(cut.available);
    return cuts;
}

// The cells the configuration report writes into its template, by the values' kinds.
void fillAsTheConfigurationReport(const WorksheetPtr& sheet) {
    ASSERT_TRUE(sheet->range(QStringLiteral("D10")).setNumberFormat(QStringLiteral("m/d/yy h:mm:ss")).ok());
    ASSERT_TRUE(
        sheet->range(QStringLiteral("D10")).setValue(QDateTime(QDate(2026, 3, 2), QTime(14, 5))).ok());
    ASSERT_TRUE(sheet->range(QStringLiteral("D12")).setValue(QStringLiteral(" Q32x V6.10")).ok());
    for (int row = 20; row <= 37; ++row)
        ASSERT_TRUE(sheet->cells(row, 4).setValue(QStringLiteral("%1.000 SCFM").arg(row * 1000)).ok());
    for (int row = 20; row <= 39; ++row) ASSERT_TRUE(sheet->cells(row, 6).setValue(QString()).ok());
    ASSERT_TRUE(sheet->range(QStringLiteral("H20")).setValue(QStringLiteral("Natural Gas(Mix)")).ok());
}

// Templates that the reader takes, each shaped to cost the window much
// (tens of thousands of cells naming one long text, thousands of fonts, a
// cell at the sheet's last row and column, ...; the full files are in the
// workbook bench): the window measures no more texts than it can show and
// the part where a template holds its labels, sets the width of no column
// that keeps the default, and what it shows is whole.
TEST(SheetWindow, CostlyTemplatesCostWhatTheWindowShows) {
    QTemporaryDir dir;
    // The cells of A1:Z100 and at most 100 rows by 50 columns in view.
    constexpr int kMeasurable = 26 * 100 + 100 * 50;
    for (const CraftedWorkbooks::CraftedTemplate& crafted : CraftedWorkbooks::costlyTemplates()) {
        SCOPED_TRACE(crafted.name);
        const QString path = dir.filePath(QStringLiteral("template.xlsx"));
        ASSERT_TRUE(crafted.write(path, 0.05));
        Application app;
        const Result<WorkbookPtr> book = app.workbooks().open(path);
        ASSERT_TRUE(book.ok()) << book.error().toStdString();
        app.setVisible(true);
        QCoreApplication::processEvents();
        fillAsTheConfigurationReport(app.activeSheet());
        QCoreApplication::processEvents();
        SheetWindow* window = app.window();
        EXPECT_LE(window->textsMeasured(), kMeasurable);
        EXPECT_LE(window->columnsSized(), 26 + 50);
        QTableView* view = window->view();
        const int firstRow = view->rowAt(0), firstColumn = view->columnAt(0);
        EXPECT_EQ(cutCells(view, firstRow, firstColumn, view->rowAt(view->viewport()->height() - 1),
                           view->columnAt(view->viewport()->width() - 1)),
                  QStringList());
        EXPECT_EQ(cutCells(view, 0, 0, 99, 25), QStringList());
        // The rows written show whole where the user scrolls to them.
        view->scrollTo(window->model()->index(36, 3));
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(window, 37, 4), QStringLiteral("37000.000 SCFM"));
        EXPECT_EQ(cutCells(view, 19, 0, 39, 10), QStringList());
        app.quit();
    }
}

// A merged area given from its last cell to its first, over four columns
// and a million rows, saves as what the sheet holds: its one styled cell and
// the area, a file of a few kilobytes that reads back.
TEST(SheetWindow, ATallMergedAreaSavesAsItsCellsAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.xlsx"));
    ASSERT_TRUE(CraftedWorkbooks::reversedTallMerge(path));
    Application app;
    const Result<WorkbookPtr> book = app.workbooks().open(path);
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    app.setVisible(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.window()->view()->columnSpan(13, 3), 4);
    const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
    ASSERT_TRUE(book.value()->saveAs(saved).ok());
    EXPECT_LT(QFileInfo(saved).size(), 64 * 1024);
    const Result<WorkbookSnapshot> again = XlsxReader::read(saved);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    const SheetData& sheet = again->sheets.front();
    EXPECT_EQ(sheet.merges, (std::vector<CellRect>{{13, 3, kMaxRows - 1, 6}}));
    const Cell* d14 = sheet.cells.find(13, 3);
    ASSERT_TRUE(d14);
    EXPECT_EQ(d14->number, 7);
    EXPECT_EQ(again->styles[std::size_t(d14->style)].border(BorderSide::Bottom), BorderStyle::Thin);
    EXPECT_EQ(sheet.cells.rowCount(), 14);
    app.quit();
}

TEST(SheetWindow, AnInvisibleRunLeavesNothingBehind) {
    QPointer<SheetWindow> window;
    {
        Application app;
        ASSERT_TRUE(app.workbooks().add().ok());
        app.setVisible(true);
        window = app.window();
        app.setVisible(false);
        EXPECT_FALSE(window->isVisible());
    }
    runDeferredDeletes();
    EXPECT_FALSE(window);
}

}  // namespace
