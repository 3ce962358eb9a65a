#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "platform/spreadsheet/xlsx_reader.h"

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

class DamagedWorkbook : public ::testing::Test {
  protected:
    QString path() const { return dir_.filePath(QStringLiteral("crafted.xlsx")); }
    Result<WorkbookSnapshot> readSheet(const QByteArray& inside) {
        EXPECT_TRUE(CraftedWorkbook(path()).sheet(inside).write());
        return XlsxReader::read(path());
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
    EXPECT_LT(peakMemoryKb() - before, 100 * 1024);  // a row grown to 16,384 cells each would take gigabytes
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
