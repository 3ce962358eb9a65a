/*
 * Tests that workbooks survive a write and a read. A log-shaped sheet saved through Application
 * and Workbook is reopened and compared value by value, together with its styles and column
 * widths. An outside Python script that uses openpyxl reads the same kind of file and must see the
 * same values. A password-protected sheet keeps its password through a second save, and the
 * lower-level XlsxWriter and XlsxReader snapshot path keeps row heights, cells and merged ranges.
 * Each test uses its own temporary folder and its own Application or Applications.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_reader.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "spreadsheet_test_support.h"

using namespace Spreadsheet;

namespace {

// The 250 ms must survive a save: the reread value is compared in full, while the display "3/3/24
// 9:05:07" leaves them out and openpyxl reports them as ".250".
const QDateTime kStart(QDate(2024, 3, 3), QTime(9, 5, 7, 250));

// A data logger's workbook: header at row 9, a row per sample from row 10.
void fillLog(const WorksheetPtr& sheet, int rows) {
    const QStringList header = {QStringLiteral("Time Stamp"), QStringLiteral("Time (sec)"),
                                QStringLiteral("Flow [SCFM]"), QStringLiteral("Temp [°F]")};
    // Sheet cells are addressed from 1, so column 1 is A and the four header texts fill A9 to D9.
    for (int column = 1; column <= header.size(); ++column) {
        ASSERT_TRUE(sheet->cells(9, column).setValue(header[column - 1]).ok());
        ASSERT_TRUE(sheet->cells(9, column).setHorizontalAlignment(HorizontalAlignment::Center).ok());
    }
    ASSERT_TRUE(sheet->range(QStringLiteral("A:A")).setColumnWidth(18).ok());
    // Columns E and F get the width too, even though they hold no data; the reread checks column
    // 6.
    ASSERT_TRUE(sheet->range(QStringLiteral("B:F")).setColumnWidth(11).ok());
    // Row 10 + i is stamped 5 s after the one before it, and column B holds those elapsed seconds.
    // Column C holds 12.345 + i, except row 11 (i = 1), which gets -1000000000. With rows = 3, C12
    // is therefore 14.345.
    for (int i = 0; i < rows; ++i) {
        const int row = 10 + i;
        Range stamp = sheet->cells(row, 1);
        ASSERT_TRUE(stamp.setNumberFormat(QStringLiteral("m/d/yy h:mm:ss")).ok());
        ASSERT_TRUE(stamp.setHorizontalAlignment(HorizontalAlignment::Center).ok());
        ASSERT_TRUE(stamp.setValue(kStart.addSecs(5 * i)).ok());
        ASSERT_TRUE(sheet->cells(row, 2).setValue(5.0 * i).ok());
        ASSERT_TRUE(sheet->cells(row, 3).setValue(i == 1 ? -1000000000.0 : 12.345 + i).ok());
        ASSERT_TRUE(sheet->cells(row, 4).setValue(70.25).ok());
    }
}

TEST(RoundTrip, TheLayerReadsBackWhatItWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test1.xls"));
    {
        Application app;
        const WorkbookPtr book = app.workbooks().add().value();
        fillLog(book->activeSheet(), 3);
        ASSERT_TRUE(book->saveAs(path).ok());
        EXPECT_EQ(book->name(), QStringLiteral("test1.xls"));
        app.quit();
    }
    // The format is the workbook's whatever the name says.
    EXPECT_TRUE(SpreadsheetTest::fileBytes(path).startsWith("PK"));

    Application app;
    const Result<WorkbookPtr> book = app.workbooks().open(path);
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const WorksheetPtr sheet = (*book)->activeSheet();
    EXPECT_EQ(sheet->value(9, 1), Value(QStringLiteral("Time Stamp")));
    EXPECT_EQ(sheet->value(9, 4), Value(QStringLiteral("Temp [°F]")));
    EXPECT_EQ(sheet->value(10, 1), Value(kStart));
    // Row 12 is i = 2: ten seconds after kStart, and 10.0 in column B.
    EXPECT_EQ(sheet->value(12, 1), Value(kStart.addSecs(10)));
    EXPECT_EQ(sheet->value(12, 2), Value(10.0));
    EXPECT_EQ(sheet->value(11, 3), Value(-1000000000.0));
    EXPECT_EQ(sheet->value(12, 3), Value(14.345));
    EXPECT_EQ(sheet->style(10, 1).numberFormat, QStringLiteral("m/d/yy h:mm:ss"));
    EXPECT_EQ(sheet->style(10, 1).horizontal, HorizontalAlignment::Center);
    EXPECT_EQ(sheet->style(9, 2).horizontal, HorizontalAlignment::Center);
    EXPECT_EQ(sheet->text(10, 1), QStringLiteral("3/3/24 9:05:07"));
    EXPECT_DOUBLE_EQ(sheet->columnWidth(1), 18);
    EXPECT_DOUBLE_EQ(sheet->columnWidth(2), 11);
    EXPECT_DOUBLE_EQ(sheet->columnWidth(6), 11);
    // Column 7 (G) lies outside B:F and keeps the default width.
    EXPECT_DOUBLE_EQ(sheet->columnWidth(7), kDefaultColumnWidth);
}

TEST(RoundTrip, AnIndependentReaderSeesTheSameValues) {
    const QString python = QStringLiteral("/usr/bin/python3");
    // The test is skipped rather than failed when there is no interpreter at this fixed path.
    if (!QFileInfo::exists(python)) GTEST_SKIP() << "no /usr/bin/python3";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test1.xlsx"));
    Application app;
    const WorkbookPtr book = app.workbooks().add().value();
    fillLog(book->activeSheet(), 3);
    ASSERT_TRUE(book->saveAs(path).ok());

    QProcess reader;
    // The script's path comes from the KD7M_OPENPYXL_SCRIPT macro. The script must print a JSON
    // object holding the sheet name and a "cells" map, in which a date cell is an object with a
    // "datetime" string.
    reader.start(python, {QStringLiteral(KD7M_OPENPYXL_SCRIPT), path});
    ASSERT_TRUE(reader.waitForFinished(60000));
    if (reader.exitCode() != 0 && reader.readAllStandardError().contains("No module named 'openpyxl'"))
        GTEST_SKIP() << "openpyxl is not installed";
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonObject cells = result[QStringLiteral("cells")].toObject();
    EXPECT_EQ(result[QStringLiteral("sheet")].toString(), QStringLiteral("Sheet1"));
    EXPECT_EQ(cells[QStringLiteral("A9")].toString(), QStringLiteral("Time Stamp"));
    EXPECT_EQ(cells[QStringLiteral("D9")].toString(), QStringLiteral("Temp [°F]"));
    EXPECT_EQ(cells[QStringLiteral("A10")].toObject()[QStringLiteral("datetime")].toString(),
              QStringLiteral("2024-03-03T09:05:07.250"));
    EXPECT_EQ(cells[QStringLiteral("A12")].toObject()[QStringLiteral("datetime")].toString(),
              QStringLiteral("2024-03-03T09:05:17.250"));
    EXPECT_EQ(cells[QStringLiteral("B11")].toDouble(), 5.0);
    EXPECT_EQ(cells[QStringLiteral("C11")].toDouble(), -1000000000.0);
    EXPECT_EQ(cells[QStringLiteral("C12")].toDouble(), 14.345);
    EXPECT_EQ(cells[QStringLiteral("D12")].toDouble(), 70.25);
    // Four header cells plus three rows of four cells each makes 16 cells; any extra cell written
    // to the file would change this count.
    EXPECT_EQ(cells.size(), 4 + 3 * 4);
}

}  // namespace

namespace {

TEST(RoundTrip, ASheetProtectedInAFileKeepsItsPasswordThroughASave) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("protected.xlsx"));
    const QString second = dir.filePath(QStringLiteral("saved_again.xlsx"));
    {
        Application app;
        const WorkbookPtr book = app.workbooks().add().value();
        // Only the first file is written from a sheet protected in memory; the second is written
        // after a reopen.
        ASSERT_TRUE(book->activeSheet()->protect(QStringLiteral("s3cret")).ok());
        ASSERT_TRUE(book->saveAs(first).ok());
    }
    // The first pass opens the first file and, while its sheet is still protected, saves it as the
    // second. The second pass then checks that copy in the same way.
    for (const QString& path : {first, second}) {
        Application app;
        const Result<WorkbookPtr> book = app.workbooks().open(path);
        ASSERT_TRUE(book.ok()) << book.error().toStdString();
        const WorksheetPtr sheet = (*book)->activeSheet();
        EXPECT_TRUE(sheet->isProtected());
        EXPECT_FALSE(sheet->unprotect(QStringLiteral("wrong")).ok()) << path.toStdString();
        // Saved again with only the stored verifier known.
        if (path == first) {
            ASSERT_TRUE((*book)->saveAs(second).ok());
        }
        // The right password is tried only after the copy has been written, so the second file
        // gets the protection exactly as it was read.
        EXPECT_TRUE(sheet->unprotect(QStringLiteral("s3cret")).ok()) << path.toStdString();
    }
}

}  // namespace

namespace {

// A sheet with row heights before, between and after its cells, and text
// cells; written with and without a merged range (which decides how the
// writer holds the sheet), everything comes back.
TEST(RoundTrip, RowHeightsAndCellsSurviveWithAndWithoutMergedRanges) {
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "with a merged range" : "without merged ranges");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("heights.xlsx"));
        WorkbookSnapshot snapshot;
        snapshot.styles.resize(1);
        SheetData& sheet = snapshot.sheets.emplace_back();
        sheet.name = QStringLiteral("Sheet1");
        // Rows here are counted from 0: row 0 lies before the cells in rows 2 to 11, row 5 lies
        // among them, and row 40 lies after them.
        sheet.rowHeights = {{0, 30.0}, {5, 21.0}, {40, 18.0}};
        for (int row = 2; row < 12; ++row) {
            Cell& number = sheet.cells.at(row, 0);
            number.kind = ValueKind::Number;
            number.number = row * 1.5;
            Cell& text = sheet.cells.at(row, 3);
            text.kind = ValueKind::Text;
            text.text = QStringLiteral("row %1").arg(row);
        }
        if (merged) sheet.merges.push_back(CellRect{1, 1, 1, 2});
        ASSERT_TRUE(XlsxWriter::write(snapshot, path).ok());

        const Result<WorkbookSnapshot> read = XlsxReader::read(path);
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        const SheetData& back = read->sheets.at(0);
        // All three heights must come back, including the one for a row that holds no cells.
        EXPECT_EQ(back.rowHeights, sheet.rowHeights);
        for (int row = 2; row < 12; ++row) {
            ASSERT_NE(back.cells.find(row, 0), nullptr) << row;
            EXPECT_EQ(back.cells.find(row, 0)->number, row * 1.5);
            ASSERT_NE(back.cells.find(row, 3), nullptr) << row;
            EXPECT_EQ(back.cells.find(row, 3)->text, QStringLiteral("row %1").arg(row));
        }
        // The merged range must come back only in the pass that wrote it.
        EXPECT_EQ(back.merges.size(), merged ? 1u : 0u);
    }
}

}  // namespace
