/*
 * Writes spreadsheet workbooks by hand as zip archives of XML parts, using libzip, so tests can
 * feed the reader files of extreme size or shape. CraftedWorkbook gathers sheet entries, relations
 * and named parts through chained calls. write() then adds the workbook and relations parts and
 * deflates every part into the archive. The builders in the unnamed namespace each make one such
 * file, and costlyTemplates() and costlyFiles() list them with a description. The templates take a
 * scale that shrinks their counts and name their sheet like the report sheet the report tests
 * open.
 */
#include "crafted_workbooks.h"

#include <zip.h>

#include <QFile>
#include <algorithm>

#include "platform/spreadsheet/cell_reference.h"

namespace CraftedWorkbooks {

CraftedWorkbook& CraftedWorkbook::sheet(const QByteArray& inside, const QByteArray& name) {
    // The sheet number is the count of parts so far. For a first sheet that gives "Sheet0",
    // sheetId 0, rId0 and worksheets/sheet0.xml. A part() call made earlier shifts the number.
    const QByteArray n = QByteArray::number(int(parts_.size()));
    sheetEntries_ += "<sheet name=\"" + (name.isEmpty() ? "Sheet" + n : name) + "\" sheetId=\"" + n +
                     "\" r:id=\"rId" + n + "\"/>";
    relations_ += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    parts_["xl/worksheets/sheet" + n.toStdString() + ".xml"] =
        "<worksheet " + kMainNamespace + ">" + inside + "</worksheet>";
    return *this;
}

CraftedWorkbook& CraftedWorkbook::part(const std::string& name, const QByteArray& data) {
    // A part of the same name is replaced; write() replaces the workbook and relations parts this
    // way.
    parts_[name] = data;
    return *this;
}

CraftedWorkbook& CraftedWorkbook::sameSheetAgain(int times) {
    // Refers to the sheet numbered one less than the part count. That is the last sheet added only
    // while no part() call has come since.
    const QByteArray n = QByteArray::number(int(parts_.size()) - 1);
    for (int i = 0; i < times; ++i) {
        const QByteArray id = "x" + QByteArray::number(i);
        sheetEntries_ +=
            "<sheet name=\"Copy" + id + "\" sheetId=\"9" + QByteArray::number(i) + "\" r:id=\"" + id + "\"/>";
        relations_ += "<Relationship Id=\"" + id + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    return *this;
}

bool CraftedWorkbook::write() {
    parts_["xl/workbook.xml"] =
        "<workbook "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
        sheetEntries_ + "</sheets></workbook>";
    parts_["xl/_rels/workbook.xml.rels"] = "<Relationships>" + relations_ + "</Relationships>";
    int error = 0;
    // ZIP_TRUNCATE replaces a file already at the path.
    zip_t* archive = zip_open(QFile::encodeName(path_).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto& [name, data] : parts_) {
        // The last argument 0 leaves the buffer with parts_, which holds it unchanged until
        // zip_close has written it.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        // On failure the source was not taken by the archive, so it is freed here. The discarded
        // archive writes nothing to disk.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // Level 1 is the fastest deflate, which matters for parts near the size limit.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    // The archive is only written out here, so failures to read or compress a buffer show up as
    // false at this point.
    return zip_close(archive) == 0;
}

// The default namespace attribute put into every root element the builders make.
const QByteArray kMainNamespace = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

QByteArray sharedStrings(const QByteArray& items) {
    return "<sst " + kMainNamespace + ">" + items + "</sst>";
}

QByteArray numberFormats(const QByteArray& numFmts) {
    // A single cell format with number format 0, so the custom formats are only declared, not used
    // by any cell.
    return "<styleSheet " + kMainNamespace + "><numFmts>" + numFmts +
           "</numFmts><cellXfs><xf numFmtId=\"0\"/></cellXfs></styleSheet>";
}

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

// Just under the largest part a workbook may hold, for the XML around it.
constexpr qsizetype kNearlyAPart = 16 * kMegabyte - 4096;

QByteArray repeatedToFill(const QByteArray& item, qsizetype bytes) {
    // Integer division keeps the total at or under bytes: "<xf/>" is 5 bytes, giving 3,354,624
    // copies that fill kNearlyAPart exactly.
    return item.repeated(bytes / item.size());
}

// Rows 1 to 4, each with a value in every column, given from the last column
// to the first, each cell in a <row> element of its own.
QByteArray rowsRightToLeft() {
    QByteArray rows;
    for (int row = 1; row <= 4; ++row) {
        const QByteArray r = QByteArray::number(row);
        // Every cell of a row repeats the same r in a <row> of its own, and each value is its
        // column index.
        for (int column = Spreadsheet::kMaxColumns - 1; column >= 0; --column)
            rows += "<row r=\"" + r + "\"><c r=\"" + Spreadsheet::columnName(column).toLatin1() + r +
                    "\"><v>" + QByteArray::number(column) + "</v></c></row>";
    }
    return "<sheetData>" + rows + "</sheetData>";
}

bool rightToLeft(const QString& path) { return CraftedWorkbook(path).sheet(rowsRightToLeft()).write(); }

bool rightToLeftInFourSheets(const QString& path) {
    return CraftedWorkbook(path).sheet(rowsRightToLeft()).sameSheetAgain(3).write();
}

QByteArray attributes(int count) {
    QByteArray list;
    // Base-36 numbers keep the names short and distinct: i = 35 gives "az" and i = 36 gives "a10".
    for (int i = 0; i < count; ++i) list += " a" + QByteArray::number(i, 36) + "=\"\"";
    return list;
}

bool attributesOnOneElement(const QString& path, int count) {
    return CraftedWorkbook(path)
        .sheet("<sheetData><row r=\"1\"" + attributes(count) + "/></sheetData>")
        .write();
}

bool fortyThousandAttributes(const QString& path) { return attributesOnOneElement(path, 40000); }
bool fourHundredThousandAttributes(const QString& path) { return attributesOnOneElement(path, 400000); }

// A sheet full of elements that each carry 64 attributes, more than any
// element of a workbook has, and styles half as large of such cell formats:
// as much of them as a workbook may hold.
bool manyAttributesOnEveryElement(const QString& path) {
    const QByteArray element = "<x" + attributes(64) + "/>";
    return CraftedWorkbook(path)
        .sheet("<sheetData/>" + repeatedToFill(element, kNearlyAPart))
        .part("xl/styles.xml", "<styleSheet " + kMainNamespace + ">" +
                                   repeatedToFill("<xf" + attributes(64) + "/>", kNearlyAPart / 2) +
                                   "</styleSheet>")
        .write();
}

QByteArray styles(const QByteArray& inside) {
    return "<styleSheet " + kMainNamespace + ">" + inside + "</styleSheet>";
}

bool millionsOfCellFormats(const QString& path) {
    return CraftedWorkbook(path)
        .sheet("<sheetData/>")
        .part("xl/styles.xml", styles("<cellXfs>" + repeatedToFill("<xf/>", kNearlyAPart) + "</cellXfs>"))
        .write();
}

bool millionsOfFonts(const QString& path) {
    return CraftedWorkbook(path)
        .sheet("<sheetData/>")
        .part("xl/styles.xml", styles("<fonts>" + repeatedToFill("<font/>", kNearlyAPart) + "</fonts>"))
        .write();
}

// A sheet of cells that hold nothing but a style, a part's worth, named by
// `sheets` sheets.
bool styledCells(const QString& path, int sheets) {
    // Cells without a reference, a full row of them, all using style 1, the second xf below.
    const QByteArray row = "<row>" + QByteArray("<c s=\"1\"/>").repeated(Spreadsheet::kMaxColumns) + "</row>";
    return CraftedWorkbook(path)
        .sheet("<sheetData>" + repeatedToFill(row, kNearlyAPart) + "</sheetData>")
        .sameSheetAgain(sheets - 1)
        .part("xl/styles.xml", styles("<cellXfs><xf/><xf numFmtId=\"2\"/></cellXfs>"))
        .write();
}

bool styledCellsInOneSheet(const QString& path) { return styledCells(path, 1); }
bool styledCellsInFourSheets(const QString& path) { return styledCells(path, 4); }
bool styledCellsInEightSheets(const QString& path) { return styledCells(path, 8); }

bool fourLargeParts(const QString& path) {
    CraftedWorkbook book(path);
    // No part is added before these sheets, so they become sheet0 to sheet3, each with 15 MiB of
    // spaces.
    for (int i = 0; i < 4; ++i) book.sheet("<sheetData/>" + QByteArray(15 * kMegabyte, ' '));
    return book.write();
}

bool manySharedStrings(const QString& path) {
    return CraftedWorkbook(path)
        .sheet(R"(<sheetData><row r="1"><c r="A1" t="s"><v>899999</v></c></row></sheetData>)")
        .part("xl/sharedStrings.xml", sharedStrings(QByteArray("<si><t>x</t></si>").repeated(900000)))
        .write();
}

// Areas of two cells side by side, in every column of as many rows as it
// takes to fill a part.
QByteArray mergedPairs() {
    QByteArray merges;
    // Stops once within 64 bytes of kNearlyAPart, so the last element may go past that mark by
    // itself.
    for (int i = 0; merges.size() < kNearlyAPart - 64; ++i) {
        // i = 0 gives A1:B1 and i = 1 gives C1:D1. Index kMaxColumns / 2 starts the next row at
        // column A.
        const int column = i % (Spreadsheet::kMaxColumns / 2) * 2;
        const int row = i / (Spreadsheet::kMaxColumns / 2);
        merges += "<mergeCell ref=\"" + Spreadsheet::cellName(row, column).toLatin1() + ":" +
                  Spreadsheet::cellName(row, column + 1).toLatin1() + "\"/>";
    }
    return merges;
}

bool manyMergedAreas(const QString& path) {
    return CraftedWorkbook(path)
        .sheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><mergeCells>)" +
               mergedPairs() + "</mergeCells>")
        .write();
}

bool mergedAreasOverOneAnother(const QString& path) {
    return CraftedWorkbook(path)
        .sheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><mergeCells>)" +
               QByteArray(R"(<mergeCell ref="A1:Z60"/>)").repeated(600000) + "</mergeCells>")
        .write();
}

// The sheet name the report tests open in their template.
const QByteArray kReportSheet = "Cfg_log";

// Never below 1: 690,000 at a scale of 0.001 gives 690.
int scaled(int count, double scale) { return std::max(1, int(count * scale)); }

QByteArray numberCell(int row, int column, const QByteArray& value, const QByteArray& more = {}) {
    return "<c r=\"" + Spreadsheet::cellName(row, column).toLatin1() + "\"" + more + "><v>" + value +
           "</v></c>";
}

// A cell that takes the next column of its row: as short as a cell can be given.
QByteArray nextCell(const QByteArray& value, const QByteArray& more = {}) {
    return "<c" + more + "><v>" + value + "</v></c>";
}

// Cells in rows of `perRow`, each made by `cell` from its number.
template <typename MakeCell>
QByteArray rowsOfCells(int cells, int perRow, MakeCell cell) {
    QByteArray data = "<sheetData>";
    for (int i = 0; i < cells; i += perRow) {
        data += "<row r=\"" + QByteArray::number(i / perRow + 1) + "\">";
        // cell gets the row index, the position in the row and the running number. With 250 cells
        // at 100 per row, rows 1 and 2 hold 100 cells and row 3 holds 50.
        for (int j = i; j < std::min(cells, i + perRow); ++j) data += cell(j / perRow, j % perRow, j);
        data += "</row>";
    }
    return data + "</sheetData>";
}

bool cellsOfOneLongString(const QString& path, double scale) {
    const QByteArray longest = QByteArray(Spreadsheet::kMaxCellText, 'w');
    return CraftedWorkbook(path)
        .sheet(
            rowsOfCells(scaled(690000, scale), 100, [](int, int, int) { return nextCell("0", " t=\"s\""); }),
            kReportSheet)
        .part("xl/sharedStrings.xml", sharedStrings("<si><t>" + longest + "</t></si>"))
        .write();
}

// As many fonts as a workbook may hold, each of its own size and name, and
// a cell in each.
bool aFontACell(const QString& path, double scale) {
    const int count = scaled(65536, scale);
    QByteArray fonts, formats;
    for (int i = 0; i < count; ++i) {
        // Sizes run from 6 to 35 in turn. Each font is named by its number, and cell format i uses
        // font i.
        fonts += "<font><sz val=\"" + QByteArray::number(6 + i % 30) + "\"/><name val=\"Face" +
                 QByteArray::number(i) + "\"/></font>";
        formats += "<xf fontId=\"" + QByteArray::number(i) + "\"/>";
    }
    return CraftedWorkbook(path)
        .sheet(rowsOfCells(
                   count, 64,
                   [](int, int, int i) { return nextCell("1", " s=\"" + QByteArray::number(i) + "\""); }),
               kReportSheet)
        .part("xl/styles.xml", styles("<fonts>" + fonts + "</fonts><cellXfs>" + formats + "</cellXfs>"))
        .write();
}

bool cellsOfOne(const QString& path, double scale) {
    return CraftedWorkbook(path)
        .sheet(rowsOfCells(scaled(999999, scale), 100, [](int, int, int) { return nextCell("1"); }),
               kReportSheet)
        .write();
}

QByteArray farCell() {
    // cellName takes zero-based indices, so kMaxRows - 1 sits in the row written as r="1048576".
    return "<row r=\"1048576\">" + numberCell(Spreadsheet::kMaxRows - 1, Spreadsheet::kMaxColumns - 1, "1") +
           "</row>";
}

bool pairsAndAFarCell(const QString& path, double scale) {
    QByteArray merges;
    const int count = scaled(530670, scale);
    for (int i = 0; i < count; ++i) {
        const int row = i / (Spreadsheet::kMaxColumns / 2), column = i % (Spreadsheet::kMaxColumns / 2) * 2;
        merges += "<mergeCell ref=\"" + Spreadsheet::cellName(row, column).toLatin1() + ":" +
                  Spreadsheet::cellName(row, column + 1).toLatin1() + "\"/>";
    }
    return CraftedWorkbook(path)
        .sheet("<sheetData><row r=\"1\">" + numberCell(0, 0, "1") + "</row>" + farCell() +
                   "</sheetData><mergeCells>" + merges + "</mergeCells>",
               kReportSheet)
        .write();
}

// Rows from the bottom of the sheet and from its top, one after the other.
bool farAndNearRows(const QString& path, double scale) {
    QByteArray data = "<sheetData>";
    const int count = scaled(200000, scale);
    for (int i = 0; i < count; ++i) {
        // Even i counts up from the bottom and odd i down from the top: i = 0 is the last row, i =
        // 1 the first, i = 2 the one above the last. Even rows put their cell in the last column,
        // odd ones in column D.
        const int row = i % 2 ? i / 2 : Spreadsheet::kMaxRows - 1 - i / 2;
        data += "<row r=\"" + QByteArray::number(row + 1) + "\" ht=\"30\" customHeight=\"1\">" +
                numberCell(row, i % 2 ? 3 : Spreadsheet::kMaxColumns - 1, QByteArray::number(i)) + "</row>";
    }
    return CraftedWorkbook(path).sheet(data + "</sheetData>", kReportSheet).write();
}

// The scale is ignored; there is only ever one cell.
bool oneFarCell(const QString& path, double) {
    return CraftedWorkbook(path).sheet("<sheetData>" + farCell() + "</sheetData>", kReportSheet).write();
}

}  // namespace

const std::vector<CraftedTemplate>& costlyTemplates() {
    // Built once on first call and shared by every caller after.
    static const std::vector<CraftedTemplate> files = {
        {"690,000 cells of one 32,767-character string", cellsOfOneLongString},
        {"65,536 fonts, a cell each", aFontACell},
        {"999,999 cells holding 1", cellsOfOne},
        {"530,670 two-cell merged areas, a cell at XFD1048576", pairsAndAFarCell},
        {"200,000 rows, far and near in turn", farAndNearRows},
        {"one cell at XFD1048576", oneFarCell},
    };
    return files;
}

bool reversedTallMerge(const QString& path) {
    return CraftedWorkbook(path)
        .sheet("<sheetData><row r=\"14\">" + numberCell(13, 3, "7", " s=\"1\"") +
                   "</row></sheetData><mergeCells><mergeCell ref=\"D1048576:G14\"/></mergeCells>",
               kReportSheet)
        .part("xl/styles.xml", styles("<borders><border/><border><bottom style=\"thin\"/></border></borders>"
                                      "<cellXfs><xf/><xf borderId=\"1\"/></cellXfs>"))
        .write();
}

const std::vector<Crafted>& costlyFiles() {
    // Built once on first call; unlike the templates, these builders take only the path.
    static const std::vector<Crafted> files = {
        {"a row's cells right to left, a <row> each", rightToLeft},
        {"the same in four sheets", rightToLeftInFourSheets},
        {"40,000 attributes on one element", fortyThousandAttributes},
        {"400,000 attributes on one element", fourHundredThousandAttributes},
        {"64 attributes on every element", manyAttributesOnEveryElement},
        {"millions of cell formats", millionsOfCellFormats},
        {"millions of fonts", millionsOfFonts},
        {"styled cells filling a sheet", styledCellsInOneSheet},
        {"styled cells in four sheets", styledCellsInFourSheets},
        {"styled cells in eight sheets", styledCellsInEightSheets},
        {"four 15 MB parts", fourLargeParts},
        {"900,000 shared strings", manySharedStrings},
        {"merged areas filling a part (565,000)", manyMergedAreas},
        {"600,000 merged areas over one another", mergedAreasOverOneAnother},
    };
    return files;
}

}  // namespace CraftedWorkbooks
