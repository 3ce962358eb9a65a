#include "platform/spreadsheet/sheet_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QTableView>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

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
