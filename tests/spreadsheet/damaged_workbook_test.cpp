#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/bounded_xml_reader.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_reader.h"
#include "spreadsheet_test_support.h"

using namespace Spreadsheet;

namespace {

// A workbook of our own making: the parts the reader needs, the sheets given
// as the XML inside <worksheet>. Every sheet entry may point at one part.
class CraftedWorkbook {
  public:
    explicit CraftedWorkbook(const QString& path) : path_(path) {}

    CraftedWorkbook& sheet(const QByteArray& inside) {
        const QByteArray n = QByteArray::number(int(parts_.size()));
        sheetEntries_ += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relations_ += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts_["xl/worksheets/sheet" + n.toStdString() + ".xml"] =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + inside +
            "</worksheet>";
        return *this;
    }
    // A part beside the sheets, such as "xl/sharedStrings.xml".
    CraftedWorkbook& part(const std::string& name, const QByteArray& data) {
        parts_[name] = data;
        return *this;
    }
    // Further entries for the last sheet's part.
    CraftedWorkbook& sameSheetAgain(int times) {
        const QByteArray n = QByteArray::number(int(parts_.size()) - 1);
        for (int i = 0; i < times; ++i) {
            const QByteArray id = "x" + QByteArray::number(i);
            sheetEntries_ += "<sheet name=\"Copy" + id + "\" sheetId=\"9" + QByteArray::number(i) +
                             "\" r:id=\"" + id + "\"/>";
            relations_ += "<Relationship Id=\"" + id + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        }
        return *this;
    }

    bool write() {
        parts_["xl/workbook.xml"] =
            "<workbook "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
            sheetEntries_ + "</sheets></workbook>";
        parts_["xl/_rels/workbook.xml.rels"] = "<Relationships>" + relations_ + "</Relationships>";
        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(path_).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) return false;
        for (const auto& [name, data] : parts_) {
            zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
            const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(source);
                zip_discard(archive);
                return false;
            }
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        }
        return zip_close(archive) == 0;
    }

  private:
    QString path_;
    QByteArray sheetEntries_;
    QByteArray relations_;
    std::map<std::string, QByteArray> parts_;
};

long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const QByteArray kMainNamespace = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

QByteArray sharedStrings(const QByteArray& items) {
    return "<sst " + kMainNamespace + ">" + items + "</sst>";
}

QByteArray numberFormats(const QByteArray& numFmts) {
    return "<styleSheet " + kMainNamespace + "><numFmts>" + numFmts +
           "</numFmts><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>";
}

class DamagedWorkbook : public ::testing::Test {
  protected:
    QString path() const { return dir_.filePath(QStringLiteral("crafted.xlsx")); }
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
        ASSERT_FALSE(book.ok()) << why.toStdString();
        EXPECT_TRUE(book.error().contains(QStringLiteral("crafted.xlsx is damaged: ")))
            << book.error().toStdString();
        EXPECT_TRUE(book.error().contains(why)) << book.error().toStdString();
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(DamagedWorkbook, ACellFarToTheRightOnManyRowsCostsOnlyItsCells) {
    QByteArray rows;
    for (int r = 1; r <= 10000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"XFD" + n + "\"><v>" + n + "</v></c></row>";
    }
    const long before = peakMemoryKb();
    const Result<WorkbookSnapshot> book = readSheet("<sheetData>" + rows + "</sheetData>");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    // Rows grown to 16,384 cells each would take gigabytes; the bound leaves room for sanitizer builds.
    EXPECT_LT(peakMemoryKb() - before, 512 * 1024);
    const Cell* last = book->sheets[0].cells.find(9999, kMaxColumns - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->number, 10000);
    EXPECT_EQ(book->sheets[0].cells.find(9999, 0), nullptr);
}

TEST_F(DamagedWorkbook, RowsAndColumnsOutsideTheSheetAreRefused) {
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
        EXPECT_TRUE(book.error().contains(QStringLiteral(" is damaged: in the sheet \"Sheet0\", ")))
            << book.error().toStdString();
    }
    // The last row and column themselves are the sheet's.
    const Result<WorkbookSnapshot> edge =
        readSheet(R"(<cols><col min="16384" max="16384" width="9"/></cols>)"
                  R"(<sheetData><row r="1048576"><c r="XFD1048576"><v>7</v></c></row></sheetData>)");
    ASSERT_TRUE(edge.ok()) << edge.error().toStdString();
    EXPECT_EQ(edge->sheets[0].cells.find(kMaxRows - 1, kMaxColumns - 1)->number, 7);
}

TEST_F(DamagedWorkbook, APartLargerThanTheLimitIsRefusedBeforeItIsUnpacked) {
    const QByteArray padding(qsizetype(XlsxReader::kMaxPartBytes), ' ');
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
            .sheet("<sheetData/><!--" + QByteArray(qsizetype(XlsxReader::kMaxWorkbookBytes / 5), 'x') + "-->")
            .sameSheetAgain(4)
            .write());
    const Result<WorkbookSnapshot> copies = XlsxReader::read(path());
    ASSERT_FALSE(copies.ok());
    EXPECT_TRUE(
        copies.error().endsWith(QStringLiteral(" is damaged: its parts together are larger than 64 MB.")))
        << copies.error().toStdString();
}

TEST_F(DamagedWorkbook, ElementsNestedDeeperThanTheBoundAreRefusedInEveryPart) {
    const QByteArray open = QByteArray("<x>").repeated(100000);
    const QString deep = QStringLiteral("nested more than 256 deep");
    expectRefused(readSheet(open), QStringLiteral("in the sheet \"Sheet0\", its elements are ") + deep);
    expectRefused(readWith("xl/sharedStrings.xml", "<sst><si>" + open),
                  QStringLiteral("in its shared strings"));
    expectRefused(readWith("xl/sharedStrings.xml", "<sst><si>" + open), deep);
    expectRefused(readWith("xl/styles.xml", "<styleSheet>" + open), QStringLiteral("in its styles"));
    expectRefused(readWith("xl/styles.xml", "<styleSheet>" + open), deep);

    // At the bound itself (the worksheet is the first level) the sheet reads.
    const int levels = BoundedXmlReader::kMaxDepth - 1;
    const Result<WorkbookSnapshot> atBound =
        readSheet(R"(<sheetData><row r="1"><c r="A1"><v>5</v></c></row></sheetData>)" +
                  QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels));
    ASSERT_TRUE(atBound.ok()) << atBound.error().toStdString();
    EXPECT_EQ(atBound->sheets[0].cells.find(0, 0)->number, 5);
}

TEST_F(DamagedWorkbook, APartFullOfOpenTagsIsRefusedWithoutTakingTheMemory) {
    const long before = peakMemoryKb();
    const Result<WorkbookSnapshot> book =
        readSheet(QByteArray("<x>").repeated(qsizetype(XlsxReader::kMaxPartBytes / 3 - 100)));
    expectRefused(book, QStringLiteral("nested more than 256 deep"));
    // Every open element kept would take about a gigabyte; the bound leaves room for sanitizer builds.
    EXPECT_LT(peakMemoryKb() - before, 300 * 1024);
}

TEST_F(DamagedWorkbook, TextsLongerThanACellHoldsAreRefused) {
    const QByteArray full(kMaxCellText, 'x'), over(kMaxCellText + 1, 'x');
    const QByteArray half(kMaxCellText / 2 + 1, 'y');
    struct Case {
        std::string part;
        QByteArray data;
        QByteArray inside;
        QString why;
    };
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
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    EXPECT_EQ(book->sheets[0].cells.find(0, 0)->text.size(), kMaxCellText);
    EXPECT_EQ(book->sheets[0].cells.find(0, 1)->text.size(), kMaxCellText);
}

TEST_F(DamagedWorkbook, ANumberFormatLongerThanASpreadsheetTakesIsRefused) {
    const auto format = [](int length) {
        return numberFormats(R"(<numFmt numFmtId="164" formatCode=")" + QByteArray(length, '0') + "\"/>");
    };
    expectRefused(readWith("xl/styles.xml", format(kMaxFormatCodeLength + 1)),
                  QStringLiteral("in its styles, its number format 164 is longer than 255 characters"));
    EXPECT_TRUE(readWith("xl/styles.xml", format(kMaxFormatCodeLength)).ok());
}

TEST_F(DamagedWorkbook, WidthsOnEveryColumnAreKeptAsRuns) {
    const QByteArray wholeSheet =
        QByteArray(R"(<col min="1" max="16384" width="20.7109375"/>)").repeated(5000);
    const Result<WorkbookSnapshot> book =
        readSheet("<cols>" + wholeSheet + R"(<col min="3" max="4" width="5.7109375"/></cols><sheetData/>)");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const SheetData& sheet = book->sheets[0];
    EXPECT_EQ(sheet.columnWidths.runs().size(), 3u);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(0), 20);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(3), 5);
    EXPECT_DOUBLE_EQ(sheet.columnWidth(kMaxColumns - 1), 20);
}

TEST_F(DamagedWorkbook, PageSetUpAtTheLimitsOfItsNumbersExports) {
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
    QByteArray row;
    for (int column = kMaxColumns; column >= 1; --column)
        row += "<c r=\"" + columnName(column - 1).toLatin1() + "1\"><v>" + QByteArray::number(column) +
               "</v></c>";
    const Result<WorkbookSnapshot> book = readSheet("<sheetData><row r=\"1\">" + row +
                                                    R"(<c r="B1" t="inlineStr"><is><t>again</t></is></c>)"
                                                    "</row></sheetData>");
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const std::vector<PlacedCell>& cells = book->sheets[0].cells.row(0);
    ASSERT_EQ(cells.size(), std::size_t(kMaxColumns));
    EXPECT_EQ(cells.front().column, 0);
    EXPECT_EQ(cells.front().cell.number, 1);
    EXPECT_EQ(cells.back().cell.number, kMaxColumns);
    EXPECT_EQ(cells[1].cell.text, QStringLiteral("again"));
}
