/*
 * Tests the spreadsheet model through Application without showing a window: reference parsing, the
 * workbook collection, sheet protection, range writes, column-width runs, quitting and snapshots.
 * Row and column numbers given to cells, value, style and columnWidth are one-based. CellRect and
 * snapshot cell lookups are zero-based, as the paired expectations show (cells(300, 2) is found as
 * find(299, 1)). Each test builds its own Application, so no state carries between tests. Failures
 * come back as Result or Status values whose error text the tests search.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <vector>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_writer.h"

using namespace Spreadsheet;

namespace {

TEST(CellReference, ReadsTheFormsThatCallersUse) {
    struct Case {
        const char* text;
        CellRect rect;
    };
    // Rects list first row, first column, last row, last column, all zero-based, so "d14" is row
    // 13, column 3. A range given bottom-right first, such as "K20:A1", comes back ordered as rows
    // 0..19 and columns 0..10. The fifth field is true only for the whole-column form "B:F".
    const Case cases[] = {
        {"A1", {0, 0, 0, 0, false}},
        {"d14", {13, 3, 13, 3, false}},
        {"$B$7", {6, 1, 6, 1, false}},
        {"A1:I39", {0, 0, 38, 8, false}},
        {"K20:A1", {0, 0, 19, 10, false}},
        {"B:F", {0, 1, kMaxRows - 1, 5, true}},
        {"XFD1048576", {kMaxRows - 1, kMaxColumns - 1, kMaxRows - 1, kMaxColumns - 1, false}},
    };
    for (const Case& c : cases) {
        const Result<CellRect> rect = parseReference(QString::fromLatin1(c.text));
        ASSERT_TRUE(rect.ok()) << c.text;
        EXPECT_EQ(*rect, c.rect) << c.text;
    }
    // Rejected cases include a row of zero, one column past the last ("XFE1"), one row past the
    // last ("A1048577"), a trailing colon and a three-part range.
    for (const char* bad : {"", "A0", "1A", "A", "A1:", "XFE1", "A1048577", "A1:B2:C3", "A-1"})
        EXPECT_FALSE(parseReference(QString::fromLatin1(bad)).ok()) << bad;
    EXPECT_EQ(rectName(*parseReference(QStringLiteral("aa10:ab12"))), QStringLiteral("AA10:AB12"));
    // cellAt rejects row 0, so it counts rows from one.
    EXPECT_FALSE(cellAt(0, 1).ok());
}

TEST(Workbooks, AddFindAndCloseWorkbooks) {
    Application app;
    const WorkbookPtr first = app.workbooks().add().value();
    const WorkbookPtr second = app.workbooks().add().value();
    EXPECT_EQ(first->name(), QStringLiteral("Book1"));
    EXPECT_EQ(app.activeWorkbook(), second);
    ASSERT_TRUE(app.activeSheet());
    // Workbook lookup by name ignores case, and a name that was never added is an error rather
    // than a null.
    EXPECT_EQ(app.workbooks().item(QStringLiteral("book1")).value(), first);
    EXPECT_FALSE(app.workbooks().item(QStringLiteral("KD7M_cfg_log.xls")).ok());

    const WorksheetPtr sheet = first->activeSheet();
    // After close, the workbook's sheets refuse writes and lookups even though the test still
    // holds pointers to them.
    first->close();
    EXPECT_EQ(app.workbooks().count(), 1);
    EXPECT_FALSE(sheet->cells(1, 1).setValue(1.0).ok());
    EXPECT_FALSE(first->worksheet(QStringLiteral("Sheet1")).ok());

    app.workbooks().close();
    EXPECT_EQ(app.workbooks().count(), 0);
    EXPECT_FALSE(second->isOpen());
}

TEST(Workbooks, OpeningWhatIsNoWorkbookIsAnError) {
    QTemporaryDir dir;
    Application app;
    const Result<WorkbookPtr> missing =
        app.workbooks().open(dir.filePath(QStringLiteral("KD7M_cfg_log.xls")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("could not be found")))
        << missing.error().toStdString();

    QFile text(dir.filePath(QStringLiteral("notes.xls")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Time Stamp;Time (sec)\n");
    text.close();
    const Result<WorkbookPtr> notWorkbook = app.workbooks().open(text.fileName());
    ASSERT_FALSE(notWorkbook.ok());
    EXPECT_TRUE(notWorkbook.error().contains(QStringLiteral("is not a workbook")));

    // A zip archive of something else.
    QFile zip(dir.filePath(QStringLiteral("archive.xls")));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(QByteArray::fromHex("504b0506000000000000000000000000000000000000"));
    zip.close();
    EXPECT_FALSE(app.workbooks().open(zip.fileName()).ok());
    EXPECT_FALSE(app.workbooks().open(dir.path()).ok());
    EXPECT_EQ(app.workbooks().count(), 0);
}

TEST(Worksheet, ProtectionGuardsCellsUntilTheRightPassword) {
    Application app;
    const WorksheetPtr sheet = app.workbooks().add().value()->activeSheet();
    ASSERT_TRUE(sheet->protect(QStringLiteral("right")).ok());
    EXPECT_FALSE(sheet->range(QStringLiteral("D13")).setValue(QStringLiteral("Q3")).ok());
    EXPECT_FALSE(sheet->range(QStringLiteral("D:D")).setColumnWidth(20).ok());

    const Status wrong = sheet->unprotect(QStringLiteral("wrong"));
    ASSERT_FALSE(wrong.ok());
    EXPECT_TRUE(wrong.error().contains(QStringLiteral("password")));
    EXPECT_TRUE(sheet->isProtected());

    ASSERT_TRUE(sheet->unprotect(QStringLiteral("right")).ok());
    EXPECT_TRUE(sheet->range(QStringLiteral("D13")).setValue(QStringLiteral("Q3")).ok());
    ASSERT_TRUE(sheet->protect(QStringLiteral("right")).ok());
    // A protected sheet still reads. Only writes and column widths are refused until unprotect
    // gets the password set by protect.
    EXPECT_EQ(sheet->range(QStringLiteral("D13")).text(), QStringLiteral("Q3"));

    const WorksheetPtr open = app.workbooks().add().value()->activeSheet();
    // A sheet protected with an empty password unprotects with any password.
    ASSERT_TRUE(open->protect(QString()).ok());
    EXPECT_TRUE(open->unprotect(QStringLiteral("anything")).ok());
}

TEST(Range, WritesValuesFormatsAndAlignmentToEveryCell) {
    Application app;
    const WorksheetPtr sheet = app.workbooks().add().value()->activeSheet();
    ASSERT_TRUE(sheet->range(QStringLiteral("F20:H21")).setValue(QStringLiteral("x")).ok());
    EXPECT_EQ(sheet->value(21, 8), Value(QStringLiteral("x")));
    ASSERT_TRUE(sheet->range(QStringLiteral("F20:H21")).setValue(QString()).ok());
    // Writing an empty string clears each cell of the range to the empty monostate value rather
    // than storing "".
    EXPECT_TRUE(std::holds_alternative<std::monostate>(sheet->value(20, 6)));

    const QDateTime when(QDate(2024, 3, 3), QTime(9, 5, 7));
    Range stamp = sheet->cells(10, 1);
    ASSERT_TRUE(stamp.setNumberFormat(QStringLiteral("m/d/yy h:mm:ss")).ok());
    ASSERT_TRUE(stamp.setHorizontalAlignment(HorizontalAlignment::Center).ok());
    ASSERT_TRUE(stamp.setValue(when).ok());
    EXPECT_EQ(stamp.value(), Value(when));
    // "m/d/yy h:mm:ss" writes the month, day and hour without leading zeros and the minutes and
    // seconds with two digits: 2024-03-03 09:05:07 shows as 3/3/24 9:05:07.
    EXPECT_EQ(stamp.text(), QStringLiteral("3/3/24 9:05:07"));
    EXPECT_EQ(sheet->style(10, 1).horizontal, HorizontalAlignment::Center);

    // "B:F" covers one-based columns 2 through 6, so column 7 (G) keeps kDefaultColumnWidth.
    ASSERT_TRUE(sheet->range(QStringLiteral("B:F")).setColumnWidth(11).ok());
    EXPECT_EQ(sheet->columnWidth(2), 11);
    EXPECT_EQ(sheet->columnWidth(6), 11);
    EXPECT_EQ(sheet->columnWidth(7), kDefaultColumnWidth);

    const Status bad = sheet->range(QStringLiteral("A0")).setValue(1.0);
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().contains(QStringLiteral("A0")));
    EXPECT_FALSE(sheet->cells(1, 1).setValue(std::nan("")).ok());
}

TEST(ColumnWidths, AWidthSetOverOthersSplitsOrReplacesThem) {
    struct Set {
        int first, last;
        double width;
    };
    struct Case {
        std::vector<Set> sets;
        std::vector<std::array<double, 3>> runs;  // first, last, width
    };
    // Each later set overwrites the columns it covers. In the fourth case, 6..15 at width 3 trims
    // 5..8 down to column 5 and cuts 12..30 back to 16..30. In the last case, 0..10 swallows both
    // single-column runs.
    const Case cases[] = {
        {{{0, 16383, 9}}, {{0, 16383, 9}}},
        {{{0, 16383, 9}, {0, 16383, 4}}, {{0, 16383, 4}}},
        {{{0, 100, 9}, {10, 20, 4}}, {{0, 9, 9}, {10, 20, 4}, {21, 100, 9}}},
        {{{5, 8, 1}, {12, 30, 2}, {6, 15, 3}}, {{5, 5, 1}, {6, 15, 3}, {16, 30, 2}}},
        {{{12, 30, 2}, {12, 13, 3}}, {{12, 13, 3}, {14, 30, 2}}},
        {{{3, 3, 1}, {4, 4, 2}, {0, 10, 5}}, {{0, 10, 5}}},
    };
    for (const Case& c : cases) {
        ColumnWidths widths;
        for (const Set& set : c.sets) widths.set(set.first, set.last, set.width);
        std::vector<std::array<double, 3>> runs;
        for (const auto& [first, run] : widths.runs())
            runs.push_back({double(first), double(run.last), run.width});
        EXPECT_EQ(runs, c.runs) << c.sets.size() << " widths set";
        // at returns its second argument for a column past every run. In the first case that is
        // column 16384, so at gives -1.
        EXPECT_EQ(widths.at(c.runs.back()[1] + 1, -1), -1);
    }
}

TEST(Application, QuitEndsTheInstance) {
    Application app;
    const WorkbookPtr book = app.workbooks().add().value();
    app.setDisplayAlerts(false);
    app.quit();
    // Quitting closes every open workbook, and the application then refuses open and add, with an
    // error that mentions quitting.
    EXPECT_FALSE(book->isOpen());
    EXPECT_FALSE(app.workbooks().open(QStringLiteral("/nowhere/KD7M_cfg_log.xls")).ok());
    const Result<WorkbookPtr> added = app.workbooks().add();
    ASSERT_FALSE(added.ok());
    EXPECT_TRUE(added.error().contains(QStringLiteral("quit"))) << added.error().toStdString();
    EXPECT_FALSE(book->activeSheet());
}

TEST(Workbook, ASnapshotIsNotChangedByLaterWrites) {
    Application app;
    const WorkbookPtr book = app.workbooks().add().value();
    const WorksheetPtr sheet = book->activeSheet();
    for (int row = 1; row <= 600; ++row) ASSERT_TRUE(sheet->cells(row, 2).setValue(double(row)).ok());
    const WorkbookSnapshot before = book->snapshot();
    ASSERT_TRUE(sheet->cells(300, 2).setValue(-1.0).ok());
    ASSERT_TRUE(sheet->cells(601, 2).setValue(601.0).ok());
    // The snapshot keeps row 300's old value and its 600 rows, while the live sheet shows the
    // later write.
    EXPECT_EQ(before.sheets[0].cells.find(299, 1)->number, 300.0);
    EXPECT_EQ(before.sheets[0].cells.rowCount(), 600);
    EXPECT_EQ(sheet->value(300, 2), Value(-1.0));
}

}  // namespace
