/*
 * Crafted and damaged workbooks are read through XlsxReader::read, and each test checks either
 * what the snapshot holds or that the read was refused with a message naming the file as damaged
 * and giving the reason. The fixture writes every workbook to the same crafted.xlsx in a fresh
 * temporary directory, so each read sees only the workbook written just before it. Memory-bound
 * tests compare the process's peak resident size before and after a read. Other tests open the
 * file through Application and export a PDF, or use libzip to make a stored copy of a shipped
 * template whose single bytes can then be changed.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "crafted_workbooks.h"
#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/bounded_xml_reader.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_reader.h"
#include "spreadsheet_test_support.h"

using namespace Spreadsheet;
using namespace CraftedWorkbooks;

namespace {

// ru_maxrss is the peak resident set size of the process, in kilobytes on Linux. Because a peak
// never falls, the difference of two readings counts only growth past the highest point reached
// before, including by earlier tests in the same process.
long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class DamagedWorkbook : public ::testing::Test {
  protected:
    QString path() const { return dir_.filePath(QStringLiteral("crafted.xlsx")); }
    // EXPECT rather than ASSERT is used on the write because a gtest ASSERT returns from the
    // enclosing function and cannot be used in one that returns a value. A failed write still lets
    // the read run on whatever file is then at the path.
    Result<WorkbookSnapshot> readSheet(const QByteArray& inside) {
        EXPECT_TRUE(CraftedWorkbook(path()).sheet(inside).write());
        return XlsxReader::read(path());
    }
    // A sheet with one more part beside it.
    Result<WorkbookSnapshot> readWith(const std::string& part, const QByteArray& data,
                                      const QByteArray& inside = "<sheetData/>") {
        EXPECT_TRUE(CraftedWorkbook(path()).sheet(inside).part(part, data).write());
        return XlsxReader::read(path());
    }
    // A refusal names the file and says it is damaged, and why.
    static void expectRefused(const Result<WorkbookSnapshot>& book, const QString& why) {
        // This ASSERT returns only from the helper, so the calling test goes on after a read that
        // unexpectedly succeeded. It keeps the two message checks below from running on a
        // successful result.
        ASSERT_FALSE(book.ok()) << why.toStdString();
        EXPECT_TRUE(book.error().contains(QStringLiteral("crafted.xlsx is damaged: ")))
            << book.error().toStdString();
        EXPECT_TRUE(book.error().contains(why)) << book.error().toStdString();
    }

    // The fixture creates this for each test and removes it with the test, so no crafted file
    // outlives the test that wrote it.
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(DamagedWorkbook, ACellFarToTheRightOnManyRowsCostsOnlyItsCells) {
    QByteArray rows;
    // Ten thousand rows are written, each with one cell in column XFD, the last of the sheet's
    // 16,384 columns, and each cell holds its own row number.
    for (int r = 1; r <= 10000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"XFD" + n + "\"><v>" + n + "</v></c></row>";
    }
    const long before = peakMemoryKb();
    const Result<WorkbookSnapshot> book = readSheet("<sheetData>" + rows + "</sheetData>");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    // Rows grown to 16,384 cells each would take gigabytes; the bound leaves room for sanitizer builds.
    EXPECT_LT(peakMemoryKb() - before, 512 * 1024);
    // Rows and columns are counted from zero here, so row 9999 is the row r="10000". The cells to
    // the left of XFD must stay absent rather than be filled in.
    const Cell* last = book->sheets[0].cells.find(9999, kMaxColumns - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->number, 10000);
    EXPECT_EQ(book->sheets[0].cells.find(9999, 0), nullptr);
}

TEST_F(DamagedWorkbook, RowsAndColumnsOutsideTheSheetAreRefused) {
    // In order: the lowest int; the highest int followed by a row without r, which would take the
    // next number; the last row followed by an unnumbered row past it; one past the last row; row
    // zero; a number past any int; a column run starting below one; a column run ending one past
    // XFD; the column XFE; a range where one cell is due; and a cell after XFD in the same row.
    const char* refused[] = {
        R"(<sheetData><row r="-2147483648"><c><v>1</v></c></row></sheetData>)",
        R"(<sheetData><row r="2147483647"><c><v>1</v></c></row><row><c><v>2</v></c></row></sheetData>)",
        R"(<sheetData><row r="1048576"><c><v>1</v></c></row><row><c><v>2</v></c></row></sheetData>)",
        R"(<sheetData><row r="1048577"/></sheetData>)",
        R"(<sheetData><row r="0"/></sheetData>)",
        R"(<sheetData><row r="99999999999999999999999"/></sheetData>)",
        R"(<cols><col min="-2147483648" max="1" width="9"/></cols><sheetData/>)",
        R"(<cols><col min="1" max="16385" width="9"/></cols><sheetData/>)",
        R"(<sheetData><row r="1"><c r="XFE1"><v>1</v></c></row></sheetData>)",
        R"(<sheetData><row r="1"><c r="A1:B2"><v>1</v></c></row></sheetData>)",
        R"(<sheetData><row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row></sheetData>)",
    };
    for (const char* inside : refused) {
        const Result<WorkbookSnapshot> book = readSheet(inside);
        ASSERT_FALSE(book.ok()) << inside;
        // Every refusal names the default first sheet, which shows that each case is caught while
        // that sheet is read.
        EXPECT_TRUE(book.error().contains(QStringLiteral(" is damaged: in the sheet \"Sheet0\", ")))
            << book.error().toStdString();
    }
    // The last row and column themselves are the sheet's.
    const Result<WorkbookSnapshot> edge =
        readSheet(R"(<cols><col min="16384" max="16384" width="9"/></cols>)"
                  R"(<sheetData><row r="1048576"><c r="XFD1048576"><v>7</v></c></row></sheetData>)");
    // The upper edge is inclusive: column 16384 and row 1048576 both read, and find reaches them
    // as kMaxColumns - 1 and kMaxRows - 1.
    ASSERT_TRUE(edge.ok()) << edge.error().toStdString();
    EXPECT_EQ(edge->sheets[0].cells.find(kMaxRows - 1, kMaxColumns - 1)->number, 7);
}

TEST_F(DamagedWorkbook, APartLargerThanTheLimitIsRefusedBeforeItIsUnpacked) {
    // The padding alone is kMaxPartBytes long, so with the sheet's own XML around it the part is
    // just over the limit. The expected message gives that limit as 16 MB.
    const QByteArray padding(qsizetype(ReadLimits::kMaxPartBytes), ' ');
    const Result<WorkbookSnapshot> book = readSheet("<sheetData/>" + padding);
    ASSERT_FALSE(book.ok());
    EXPECT_TRUE(book.error().endsWith(
        QStringLiteral(" is damaged: its part \"xl/worksheets/sheet0.xml\" is larger than 16 MB.")))
        << book.error().toStdString();
}

TEST_F(DamagedWorkbook, PartsTogetherLargerThanTheLimitAreRefused) {
    // One part of a fifth of the whole limit, named by five sheets.
    ASSERT_TRUE(
        CraftedWorkbook(path())
            .sheet("<sheetData/><!--" + QByteArray(qsizetype(ReadLimits::kMaxWorkbookBytes / 5), 'x') + "-->")
            .sameSheetAgain(4)
            .write());
    // All five sheet entries name the same part, and the refusal shows that its size is counted
    // once per entry. Five times a fifth of kMaxWorkbookBytes, plus the XML around each, passes
    // the whole limit even though the file holds only one such part. The MB figure in the message
    // is the limit shifted right by 20 bits.
    const Result<WorkbookSnapshot> copies = XlsxReader::read(path());
    ASSERT_FALSE(copies.ok());
    EXPECT_TRUE(
        copies.error().endsWith(QStringLiteral(" is damaged: its parts together are larger than %1 MB.")
                                    .arg(ReadLimits::kMaxWorkbookBytes >> 20)))
        << copies.error().toStdString();
}

namespace {

// A copy of a workbook with every part stored as it is, so that a changed
// byte reaches the reader as it is unless the reader checks the part.
bool storedCopy(const QString& from, const QString& to) {
    int error = 0;
    // The source is opened read-only and is only discarded at the end, never written.
    zip_t* source = zip_open(QFile::encodeName(from).constData(), ZIP_RDONLY, &error);
    if (!source) return false;
    // ZIP_TRUNCATE empties any archive already at the destination.
    zip_t* copy = zip_open(QFile::encodeName(to).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    bool copied = copy != nullptr;
    for (zip_int64_t i = 0; copied && i < zip_get_num_entries(source, 0); ++i) {
        // zip_source_zip reads entry i of the source whole (start 0, length -1), and its data is
        // only taken when the copy is closed. That is why the source stays open until after
        // zip_close below.
        zip_source_t* part = zip_source_zip(copy, source, zip_uint64_t(i), 0, 0, -1);
        const zip_int64_t index =
            part ? zip_file_add(copy, zip_get_name(source, zip_uint64_t(i), 0), part, 0) : -1;
        // zip_file_add takes ownership of the source only when it succeeds, so a failed add must
        // free the source here. A null part also reaches this line, with index -1.
        if (index < 0) zip_source_free(part);
        // Storing each part uncompressed puts its bytes into the file as they are. A byte changed
        // in the file then changes the part directly, while the CRC-32 recorded for the entry
        // stays the old one.
        copied = index >= 0 && zip_set_file_compression(copy, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
    }
    // A failed close leaves the archive open, so it is discarded instead. After a successful close
    // the handle is already freed and must not be touched.
    copied = copied && zip_close(copy) == 0;
    if (!copied && copy) zip_discard(copy);
    zip_discard(source);
    return copied;
}

}  // namespace

TEST_F(DamagedWorkbook, AStoredPartOfATemplateWithAChangedByteIsRefusedByItsChecksum) {
    const QString stored = dir_.filePath(QStringLiteral("stored.xlsx"));
    ASSERT_TRUE(storedCopy(
        QDir(SpreadsheetTest::programDir()).filePath(QStringLiteral("Verimo_certificate.xls")), stored));
    // The stored copy of the template from the program directory is first read whole, to show that
    // the copy itself reads before any byte is changed.
    const Result<WorkbookSnapshot> whole = XlsxReader::read(stored);
    ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
    const QByteArray bytes = SpreadsheetTest::fileBytes(stored);
    // Each change leaves the part well-formed XML of the same length: only its checksum tells.
    const struct {
        const char* text;
        const char* changed;
        const char* part;
    } changes[] = {
        {"Meter Serial Number:", "Meter Serjal Number:", "xl/sharedStrings.xml"},
        {"width=\"25.7109375\"", "width=\"95.7109375\"", "xl/worksheets/sheet1.xml"},
        {"rgb=\"FF1F3864\"", "rgb=\"FF1F3865\"", "xl/styles.xml"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.text);
        // The search runs over the raw file bytes, which hold the XML as written because every
        // part is stored. Only the first occurrence of the text is changed.
        const qsizetype at = bytes.indexOf(change.text);
        ASSERT_GE(at, 0);
        QFile corrupted(path());
        ASSERT_TRUE(corrupted.open(QIODevice::WriteOnly));
        // Each replacement has the same length as the text it covers (for instance "Serial"
        // becomes "Serjal"), so offsets, sizes and well-formedness are all kept and only the
        // checksum can reveal the change. Each pass starts again from the unchanged bytes, so one
        // change is tested at a time.
        corrupted.write(QByteArray(bytes).replace(at, qstrlen(change.changed), change.changed));
        corrupted.close();
        expectRefused(XlsxReader::read(path()),
                      QStringLiteral("its part \"%1\" does not match its checksum.").arg(change.part));
    }
}

TEST_F(DamagedWorkbook, ElementsNestedDeeperThanTheBoundAreRefusedInEveryPart) {
    // One hundred thousand elements are opened and never closed, so depth alone must refuse the
    // part before it ends.
    const QByteArray open = QByteArray("<x>").repeated(100000);
    const QString deep = QStringLiteral("nested more than 256 deep");
    expectRefused(readSheet(open), QStringLiteral("in the sheet \"Sheet0\", its elements are ") + deep);
    // expectRefused checks one reason per call, so each part gets two separate reads: one checks
    // the part's name in the message and the other the depth wording.
    expectRefused(readWith("xl/sharedStrings.xml", "<sst><si>" + open),
                  QStringLiteral("in its shared strings"));
    expectRefused(readWith("xl/sharedStrings.xml", "<sst><si>" + open), deep);
    expectRefused(readWith("xl/styles.xml", "<styleSheet>" + open), QStringLiteral("in its styles"));
    expectRefused(readWith("xl/styles.xml", "<styleSheet>" + open), deep);

    // At the bound itself (the worksheet is the first level) the sheet reads.
    const int levels = ReadLimits::kMaxDepth - 1;
    // The worksheet counts as one level and the x elements add kMaxDepth - 1 more, so the deepest
    // element sits exactly at kMaxDepth. The cell written before them must still read.
    const Result<WorkbookSnapshot> atBound =
        readSheet(R"(<sheetData><row r="1"><c r="A1"><v>5</v></c></row></sheetData>)" +
                  QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels));
    ASSERT_TRUE(atBound.ok()) << atBound.error().toStdString();
    EXPECT_EQ(atBound->sheets[0].cells.find(0, 0)->number, 5);
}

TEST_F(DamagedWorkbook, APartFullOfOpenTagsIsRefusedWithoutTakingTheMemory) {
    const long before = peakMemoryKb();
    // Each "<x>" is three bytes, so kMaxPartBytes / 3 - 100 of them stay under the part-size limit
    // with room left for the worksheet's tags. The size check therefore passes, and only the depth
    // bound can refuse the part.
    const Result<WorkbookSnapshot> book =
        readSheet(QByteArray("<x>").repeated(qsizetype(ReadLimits::kMaxPartBytes / 3 - 100)));
    expectRefused(book, QStringLiteral("nested more than 256 deep"));
    // Every open element kept would take about a gigabyte; the bound leaves room for sanitizer builds.
    EXPECT_LT(peakMemoryKb() - before, 300 * 1024);
}

TEST_F(DamagedWorkbook, TextsLongerThanACellHoldsAreRefused) {
    const QByteArray full(kMaxCellText, 'x'), over(kMaxCellText + 1, 'x');
    // Each of the two runs holds kMaxCellText / 2 + 1 characters. Either run alone is within the
    // limit, but together they are two past it, so the refusal shows that the runs of one string
    // are summed.
    const QByteArray half(kMaxCellText / 2 + 1, 'y');
    struct Case {
        std::string part;
        QByteArray data;
        QByteArray inside;
        QString why;
    };
    // "xl/extra.xml" with "<x/>" only fills the part argument of readWith. The inline and str
    // cases are refused inside the sheet itself, and the message names the cell.
    const Case cases[] = {
        {"xl/sharedStrings.xml", sharedStrings("<si><t>a</t></si><si><t>" + over + "</t></si>"),
         "<sheetData/>",
         QStringLiteral("in its shared strings, the string at index 1 holds more than 32767 characters")},
        {"xl/sharedStrings.xml",
         sharedStrings("<si><r><t>" + half + "</t></r><r><t>" + half + "</t></r></si>"), "<sheetData/>",
         QStringLiteral("the string at index 0 holds more than 32767 characters")},
        {"xl/extra.xml", "<x/>",
         R"(<sheetData><row r="2"><c r="C2" t="inlineStr"><is><t>)" + over +
             "</t></is></c></row></sheetData>",
         QStringLiteral("in the sheet \"Sheet0\", the cell C2 holds more than 32767 characters")},
        {"xl/extra.xml", "<x/>",
         R"(<sheetData><row r="1"><c r="B1" t="str"><v>)" + over + "</v></c></row></sheetData>",
         QStringLiteral("the cell B1 holds more than 32767 characters")},
    };
    for (const Case& c : cases) expectRefused(readWith(c.part, c.data, c.inside), c.why);

    // A text at the limit is the cell's, whole.
    const Result<WorkbookSnapshot> book =
        readWith("xl/sharedStrings.xml", sharedStrings("<si><t>" + full + "</t></si>"),
                 R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>)" +
                     full + "</t></is></c></row></sheetData>");
    // Text of exactly kMaxCellText characters is kept in full, both from the shared string at
    // index 0 (A1) and inline (B1).
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    EXPECT_EQ(book->sheets[0].cells.find(0, 0)->text.size(), kMaxCellText);
    EXPECT_EQ(book->sheets[0].cells.find(0, 1)->text.size(), kMaxCellText);
}

TEST_F(DamagedWorkbook, ANumberFormatLongerThanASpreadsheetTakesIsRefused) {
    const auto format = [](int length) {
        return numberFormats(R"(<numFmt numFmtId="164" formatCode=")" + QByteArray(length, '0') + "\"/>");
    };
    // The custom format 164 is given kMaxFormatCodeLength + 1 zeros and is refused; a code of
    // exactly that length reads.
    expectRefused(readWith("xl/styles.xml", format(kMaxFormatCodeLength + 1)),
                  QStringLiteral("in its styles, its number format 164 is longer than 255 characters"));
    EXPECT_TRUE(readWith("xl/styles.xml", format(kMaxFormatCodeLength)).ok());
}

TEST_F(DamagedWorkbook, WidthsOnEveryColumnAreKeptAsRuns) {
    // Five thousand copies of one run over all columns are followed by a narrower run for columns
    // 3 to 4 (one-based). The result is kept as three runs, A:B, C:D and E:XFD, rather than one
    // entry per column or per element.
    const QByteArray wholeSheet =
        QByteArray(R"(<col min="1" max="16384" width="20.7109375"/>)").repeated(5000);
    const Result<WorkbookSnapshot> book =
        readSheet("<cols>" + wholeSheet + R"(<col min="3" max="4" width="5.7109375"/></cols><sheetData/>)");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const SheetData& sheet = book->sheets[0];
    EXPECT_EQ(sheet.columnWidths.runs().size(), 3u);
    // The widths written as 20.7109375 and 5.7109375 come back as 20 and 5. columnWidth takes
    // zero-based columns, so index 3 is D, inside the narrow run.
    EXPECT_DOUBLE_EQ(sheet.columnWidth(0), 20);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(3), 5);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(kMaxColumns - 1), 20);
}

TEST_F(DamagedWorkbook, PageSetUpAtTheLimitsOfItsNumbersExports) {
    // fitToPage is set with fitToWidth and fitToHeight at the largest int, and the export must
    // still succeed, putting the small range A1:C3 on one page.
    ASSERT_TRUE(CraftedWorkbook(path())
                    .sheet(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)"
                           R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"
                           R"(<pageSetup fitToWidth="2147483647" fitToHeight="2147483647"/>)")
                    .write());
    Application app;
    const Result<WorkbookPtr> book = app.workbooks().open(path());
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const QString pdf = dir_.filePath(QStringLiteral("fit.pdf"));
    const Status exported =
        book.value()->activeSheet()->range(QStringLiteral("A1:C3")).exportAsPdf(pdf, false);
    ASSERT_TRUE(exported.ok()) << exported.error().toStdString();
    EXPECT_EQ(SpreadsheetTest::pdfPageCount(pdf), 1);
}

TEST_F(DamagedWorkbook, CellsGivenFromRightToLeftTakeTheirPlacesAndALaterWriteOfACellWins) {
    // Cells are written from XFD down to A, each holding its one-based column, so XFD holds 16384
    // and A holds 1. A later inline B1 then replaces the number 2.
    QByteArray row;
    for (int column = kMaxColumns; column >= 1; --column)
        row += "<c r=\"" + columnName(column - 1).toLatin1() + "1\"><v>" + QByteArray::number(column) +
               "</v></c>";
    const Result<WorkbookSnapshot> book = readSheet("<sheetData><row r=\"1\">" + row +
                                                    R"(<c r="B1" t="inlineStr"><is><t>again</t></is></c>)"
                                                    "</row></sheetData>");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    // The row comes back sorted by column with one entry per column, so the second write of B1 is
    // not counted twice: there are kMaxColumns entries, with A first.
    const std::vector<PlacedCell>& cells = book->sheets[0].cells.row(0);
    ASSERT_EQ(cells.size(), std::size_t(kMaxColumns));
    EXPECT_EQ(cells.front().column, 0);
    EXPECT_EQ(cells.front().cell.number, 1);
    EXPECT_EQ(cells.back().cell.number, kMaxColumns);
    EXPECT_EQ(cells[1].cell.text, QStringLiteral("again"));
}

TEST_F(DamagedWorkbook, CellsOfOneRowGivenOverManyRowElementsTakeTheirPlacesInOrder) {
    // Row 1 comes back twice after row 2: its later cells lie left of those it
    // holds, and later writes of a cell win over earlier ones, a style alone
    // keeping the value.
    const Result<WorkbookSnapshot> book = readWith(
        "xl/styles.xml",
        "<styleSheet " + kMainNamespace + R"(><cellXfs><xf/><xf numFmtId="2"/></cellXfs></styleSheet>)",
        R"(<sheetData>)"
        R"(<row r="1"><c r="D1"><v>4</v></c><c r="F1"><v>6</v></c></row>)"
        R"(<row r="2"><c r="B2"><v>22</v></c></row>)"
        R"(<row r="1"><c r="E1"><v>5</v></c><c r="A1"><v>1</v></c><c r="D1"><v>40</v></c></row>)"
        R"(<row r="1"><c r="D1" s="1"/><c r="G1"><v>7</v></c><c r="A1" t="inlineStr"><is><t>a</t></is></c></row>)"
        R"(</sheetData>)");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const CellStore& cells = book->sheets[0].cells;
    std::vector<int> columns;
    for (const PlacedCell& placed : cells.row(0)) columns.push_back(placed.column);
    // Row 1's cells end up ordered A, D, E, F, G, whatever order they came in over its three row
    // elements.
    EXPECT_EQ(columns, (std::vector<int>{0, 3, 4, 5, 6}));
    EXPECT_EQ(cells.find(0, 0)->text, QStringLiteral("a"));
    // D1 took 4, then 40, then a style with no value, so its style becomes 1 while its number
    // stays 40. A1 went from the number 1 to the text "a".
    EXPECT_EQ(cells.find(0, 3)->number, 40);
    EXPECT_EQ(cells.find(0, 3)->style, 1);
    EXPECT_EQ(cells.find(0, 4)->number, 5);
    EXPECT_EQ(cells.find(0, 6)->number, 7);
    EXPECT_EQ(cells.find(1, 1)->number, 22);
    // columnCount is 7 because G, the seventh column, is the rightmost one used; row 2 adds only
    // B.
    EXPECT_EQ(cells.columnCount(), 7);
}

TEST_F(DamagedWorkbook, AttributesAreCountedInTheTagsOnly) {
    // The lambda builds count attributes named a0, a1 and so on, each with its own name so that
    // none is a duplicate.
    const auto attributes = [](int count) {
        QByteArray list;
        for (int i = 0; i < count; ++i) list += " a" + QByteArray::number(i) + "='1'";
        return list;
    };
    const QByteArray over = attributes(ReadLimits::kMaxAttributes + 1);
    const QString refusal =
        QStringLiteral("an element carries more than %1 attributes").arg(ReadLimits::kMaxAttributes);
    expectRefused(readSheet("<sheetData><row r=\"1\"" + over + "/></sheetData>"),
                  QStringLiteral("in the sheet \"Sheet0\", ") + refusal);
    expectRefused(readWith("xl/styles.xml", "<styleSheet><cellXfs><xf" + over + "/></cellXfs></styleSheet>"),
                  QStringLiteral("in its styles, ") + refusal);
    expectRefused(readWith("xl/sharedStrings.xml", "<sst><si" + over + "><t>x</t></si></sst>"),
                  QStringLiteral("in its shared strings, ") + refusal);

    // Signs of equality in values, text, comments and character data are not attributes.
    const QByteArray equals(ReadLimits::kMaxAttributes * 2, '=');
    // Each entry holds twice kMaxAttributes equals signs, plus the other quote mark and a ">",
    // placed inside a double-quoted value, a single-quoted value, text, a comment, CDATA and a
    // processing instruction. The element y after each carries exactly kMaxAttributes attributes,
    // so miscounting any of those signs as attributes would push it over the bound.
    const QByteArray reads[] = {"<x a=\"" + equals + "'>\"/>",    "<x a='" + equals + "\">'/>",
                                "<x>" + equals + "\"'></x>",      "<!--" + equals + "\"'>-->",
                                "<![CDATA[" + equals + "\"'>]]>", "<?x " + equals + "\"'>?>"};
    for (const QByteArray& inside : reads) {
        const Result<WorkbookSnapshot> book =
            readSheet(inside + "<sheetData/><y" + attributes(ReadLimits::kMaxAttributes) + "/>");
        EXPECT_TRUE(book.ok()) << inside.toStdString() << ": " << book.error().toStdString();
    }
}

TEST_F(DamagedWorkbook, ADocumentTypeIsRefusedInEveryPart) {
    // Each reference to the entity would give a cell, past every count of the bytes.
    const QByteArray doctype = R"(<!DOCTYPE x [<!ENTITY e "<c s='1'/>">]>)";
    const QString refusal = QStringLiteral("it declares a document type");
    // The sheet is given empty and its part is then replaced whole, so the document type comes
    // before the worksheet element. The hundred entity references sit inside a row.
    ASSERT_TRUE(CraftedWorkbook(path())
                    .sheet({})
                    .part("xl/worksheets/sheet0.xml", doctype + "<worksheet><sheetData><row>" +
                                                          QByteArray("&e;").repeated(100) +
                                                          "</row></sheetData></worksheet>")
                    .write());
    expectRefused(XlsxReader::read(path()), QStringLiteral("in the sheet \"Sheet0\", ") + refusal);
    expectRefused(readWith("xl/styles.xml", doctype + "<styleSheet/>"),
                  QStringLiteral("in its styles, ") + refusal);
    expectRefused(readWith("xl/sharedStrings.xml", doctype + "<sst/>"),
                  QStringLiteral("in its shared strings, ") + refusal);
}

TEST_F(DamagedWorkbook, StyleListsAreReadUpToTheirBound) {
    const int bound = ReadLimits::kMaxStyleEntries;
    struct Case {
        QByteArray list, entry;
        const char* what;
    };
    const Case cases[] = {{"cellXfs", "<xf/>", "cell formats"},
                          {"fonts", "<font/>", "fonts"},
                          {"fills", "<fill/>", "fills"},
                          {"borders", "<border/>", "borders"}};
    for (const Case& c : cases) {
        // Each list is read with exactly kMaxStyleEntries entries and refused at one more, and the
        // message names the list.
        const auto styles = [&c](int entries) {
            return "<styleSheet><" + c.list + ">" + c.entry.repeated(entries) + "</" + c.list +
                   "></styleSheet>";
        };
        EXPECT_TRUE(readWith("xl/styles.xml", styles(bound)).ok()) << c.what;
        expectRefused(readWith("xl/styles.xml", styles(bound + 1)),
                      QStringLiteral("in its styles, it holds more than %1 %2").arg(bound).arg(c.what));
    }
}

TEST_F(DamagedWorkbook, MergedAreasThatOverlapAreRefused) {
    // Writes one mergeCell per space-separated reference into an otherwise empty sheet.
    const auto merges = [this](const QByteArray& refs) {
        QByteArray list;
        for (const QByteArray& ref : refs.split(' ')) list += "<mergeCell ref=\"" + ref + "\"/>";
        return readSheet("<sheetData/><mergeCells>" + list + "</mergeCells>");
    };
    // A3:C3 meets each of the three columns given before it, yet the expected pair is C1:C3 with
    // it, not the first-given A1:A3. B:C spans whole columns and so reaches row 7. Two identical
    // areas also count as overlapping.
    const struct {
        QByteArray refs;
        const char* overlap;
    } refused[] = {
        {"A1:B2 B2:C3", "A1:B2 and B2:C3"},
        {"C1:C9 A5:D5", "C1:C9 and A5:D5"},
        {"A1:A3 B1:B3 C1:C3 A3:C3", "C1:C3 and A3:C3"},
        {"A1:Z60 A1:Z60", "A1:Z60 and A1:Z60"},
        {"B:C A7:B7", "B:C and A7:B7"},
    };
    for (const auto& c : refused)
        expectRefused(merges(c.refs),
                      QStringLiteral("its merged areas %1 overlap").arg(QLatin1String(c.overlap)));
    // Areas side by side, one below another and one inside another's columns after it ends.
    const Result<WorkbookSnapshot> apart = merges("A1:B2 C1:D2 A3:D3 B4:B9 A4:A4 C4:Z4 B10:B12");
    // None of the seven areas shares a cell: B10:B12 lies in B4:B9's column but starts below its
    // end, and A4:A4 is a single cell.
    ASSERT_TRUE(apart.ok()) << apart.error().toStdString();
    EXPECT_EQ(apart->sheets[0].merges.size(), 7u);
}

TEST_F(DamagedWorkbook, CostlyFilesAreReadOrRefusedAsDamaged) {
    // The two reasons are built from the same limits the reader reports, with the MB figure taken
    // as kMaxWorkbookBytes shifted right by 20 bits.
    const QString cells = QStringLiteral("its sheets hold more than %1 cells").arg(ReadLimits::kMaxCells);
    const QString parts =
        QStringLiteral("its parts together are larger than %1 MB").arg(ReadLimits::kMaxWorkbookBytes >> 20);
    // Empty: the file reads.
    const std::map<std::string, QString> outcomes = {
        {"a row's cells right to left, a <row> each", {}},
        {"the same in four sheets", {}},
        {"40,000 attributes on one element",
         QStringLiteral("in the sheet \"Sheet0\", an element carries more than %1 attributes")
             .arg(ReadLimits::kMaxAttributes)},
        {"400,000 attributes on one element", QStringLiteral("an element carries more than")},
        {"64 attributes on every element", {}},
        {"millions of cell formats", QStringLiteral("in its styles, it holds more than 65536 cell formats")},
        {"millions of fonts", QStringLiteral("in its styles, it holds more than 65536 fonts")},
        {"styled cells filling a sheet", cells},
        {"styled cells in four sheets", parts},
        {"styled cells in eight sheets", parts},
        {"four 15 MB parts", parts},
        {"900,000 shared strings", QStringLiteral("in its shared strings, it holds more than %1 strings")
                                       .arg(ReadLimits::kMaxSharedStrings)},
        {"merged areas filling a part (565,000)", {}},
        {"600,000 merged areas over one another",
         QStringLiteral("its merged areas A1:Z60 and A1:Z60 overlap")},
    };
    // The ASSERT on find makes any file added to costlyFiles without an entry here fail the test
    // rather than pass unchecked. An empty expected reason means the file must read.
    for (const Crafted& crafted : costlyFiles()) {
        SCOPED_TRACE(crafted.name);
        const auto outcome = outcomes.find(crafted.name);
        ASSERT_NE(outcome, outcomes.end());
        ASSERT_TRUE(crafted.write(path()));
        const Result<WorkbookSnapshot> book = XlsxReader::read(path());
        if (outcome->second.isEmpty())
            EXPECT_TRUE(book.ok()) << book.error().toStdString();
        else
            expectRefused(book, outcome->second);
    }
}
