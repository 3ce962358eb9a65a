/*
 * Reads an .xlsx workbook from disk into a WorkbookSnapshot and refuses files that exceed the size
 * and count limits before spending time on them. read opens the zip archive and uses PartReader to
 * unpack workbook.xml and its relations, which give the list of sheets. It then checks that all
 * parts together fit, reads styles into a StyleMap and the shared strings, and reads each sheet
 * with a SheetContext that carries both of these and the cell budget the sheets share. Cell
 * elements become CellWrites, which writeRow and writeLateRows put into row storage in column
 * order; checkMergesApart refuses overlapping merged areas. Every failure becomes a message that
 * starts with the path.
 */
#include "platform/spreadsheet/xlsx_reader.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <queue>

#include "platform/spreadsheet/bounded_xml_reader.h"
#include "platform/spreadsheet/number_format.h"

namespace Spreadsheet::XlsxReader {
namespace {

using namespace ReadLimits;

// zip_discard closes the archive without writing anything back to the file.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipCloser>;

// The parts of one archive, unpacked within the size limits.
class PartReader {
  public:
    // The caller's Archive keeps ownership of the archive; PartReader only borrows it.
    explicit PartReader(zip_t* archive) : archive_(archive) {}

    // Whether the parts, those of the archive that are named once for each
    // time they are to be read, fit within the size limits together with
    // what has been read; when not, damage() says why. Nothing is unpacked.
    bool fit(const std::vector<QString>& names) {
        // The total starts from what has already been unpacked, so parts read earlier count
        // against the workbook limit.
        zip_uint64_t total = unpacked_;
        for (const QString& name : names) {
            const std::optional<zip_uint64_t> size = sizeOf(name);
            // A part the archive lacks takes no room here; read reports it as absent later.
            if (!size) continue;
            if (!fits(name, *size, total)) return false;
            total += *size;
        }
        return true;
    }

    // The part's bytes; nothing when the archive has no such part, or when
    // the part is too large or cannot be unpacked (then damage() says why).
    std::optional<QByteArray> read(const QString& name) {
        const std::optional<zip_uint64_t> size = sizeOf(name);
        if (!size) return std::nullopt;
        if (!fits(name, *size, unpacked_)) return std::nullopt;
        zip_file_t* file = zip_fopen(archive_, name.toUtf8().constData(), 0);
        if (!file) return damaged(QStringLiteral("its part \"%1\" cannot be unpacked").arg(name));
        // The buffer is sized by the declared size, which has already passed the limits, so no
        // archive can make it larger.
        QByteArray data(qsizetype(*size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), *size);
        // libzip compares the part's checksum only when a read meets the part's
        // end, which a read of exactly the declared size never does.
        char beyond = 0;
        // One more byte is read past the declared size. Any result but 0 means the part is longer
        // than declared, and -1 stands for a failed first read.
        const zip_int64_t more = got < 0 ? -1 : zip_fread(file, &beyond, 1);
        const bool checksumWrong = zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
        zip_fclose(file);
        if (checksumWrong)
            return damaged(QStringLiteral("its part \"%1\" does not match its checksum").arg(name));
        // Example: a part declared as 100 bytes passes when it yields 100 bytes and then 0 more;
        // one that yields 90, or 100 and then another byte, is refused.
        if (got < 0 || zip_uint64_t(got) != *size || more != 0)
            return damaged(QStringLiteral("its part \"%1\" cannot be unpacked").arg(name));
        // Only a complete, checked read adds to the running total.
        unpacked_ += *size;
        return data;
    }

    const QString& damage() const { return damage_; }

  private:
    std::optional<zip_uint64_t> sizeOf(const QString& name) const {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A part whose uncompressed size is unknown is treated as absent.
        if (zip_stat(archive_, name.toUtf8().constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        return stat.size;
    }

    bool fits(const QString& name, zip_uint64_t size, zip_uint64_t before) {
        if (size > kMaxPartBytes) {
            damaged(
                QStringLiteral("its part \"%1\" is larger than %2 MB").arg(name).arg(kMaxPartBytes >> 20));
            return false;
        }
        // The test subtracts so that before + size cannot overflow. before stays within
        // kMaxWorkbookBytes because only sizes that pass this test are ever added to it.
        if (size > kMaxWorkbookBytes - before) {
            damaged(QStringLiteral("its parts together are larger than %1 MB").arg(kMaxWorkbookBytes >> 20));
            return false;
        }
        return true;
    }

    std::nullopt_t damaged(const QString& why) {
        // Only the first reason is kept, so the message names the earliest problem found.
        if (damage_.isEmpty()) damage_ = why;
        return std::nullopt;
    }

    zip_t* archive_;
    zip_uint64_t unpacked_ = 0;
    QString damage_;
};

QString builtInFormat(int id) {
    static const QHash<int, QString> formats = {
        {0, QStringLiteral("General")},
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?"
                            "?/??")},
        {14, QStringLiteral("m/d/yy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")},
        {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")},
        {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")},
        {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")},
        {47, QStringLiteral("mm:ss.0")},
        {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    // An id that is neither listed in the file nor built in falls back to General.
    return formats.value(id, QStringLiteral("General"));
}

std::uint32_t rgbOf(const QXmlStreamAttributes& attributes) {
    const QString argb = attributes.value(QLatin1String("rgb")).toString();
    // Only the last six hex digits count, so "FF112233" gives 0x112233 and the leading pair is
    // dropped; a missing or unreadable attribute gives 0.
    return argb.isEmpty() ? 0 : std::uint32_t(argb.right(6).toUInt(nullptr, 16));
}

bool flagOf(const QXmlStreamAttributes& attributes, const char* name, bool absent) {
    // absent is the value used when the element lacks the attribute, as in <b/> standing for bold.
    if (!attributes.hasAttribute(QLatin1String(name))) return absent;
    const QStringView v = attributes.value(QLatin1String(name));
    // Any other value, such as "0" or "false", reads as off.
    return v == u"1" || v == u"true";
}

BorderStyle borderStyleOf(QStringView name) {
    static const QHash<QString, BorderStyle> styles = {
        {QStringLiteral("thin"), BorderStyle::Thin},
        {QStringLiteral("medium"), BorderStyle::Medium},
        {QStringLiteral("thick"), BorderStyle::Thick},
        {QStringLiteral("double"), BorderStyle::Double},
        {QStringLiteral("dotted"), BorderStyle::Dotted},
        {QStringLiteral("dashed"), BorderStyle::Dashed},
        {QStringLiteral("hair"), BorderStyle::Hair},
        {QStringLiteral("mediumDashed"), BorderStyle::Dashed},
    };
    // A missing style means no border; a style name that is not in the table draws as thin.
    return name.isEmpty() ? BorderStyle::None : styles.value(name.toString(), BorderStyle::Thin);
}

// A file stores a column's width with the padding of its cell included; the
// width in characters, as it is set, leaves the padding out.
double characterWidth(double stored) {
    constexpr double kDigit = 7, kPadding = 5;  // pixels, of the standard font
    // Example: a stored 8.43 rounds to 59 pixels, which is more than 12, so (59 - 5) / 7 gives
    // 7.71 characters; a stored 1 gives 7 pixels and 7 / 12 = 0.58.
    const double pixels = std::round(stored * kDigit);
    const double characters =
        pixels <= kDigit + kPadding ? pixels / (kDigit + kPadding) : (pixels - kPadding) / kDigit;
    return std::round(characters * 100) / 100;
}

struct Fill {
    // Only solid pattern fills give a cell a fill colour.
    bool solid = false;
    std::uint32_t color = 0;
};

// styles.xml: the cell formats ("xf") become CellStyles, in order.
Result<std::vector<CellStyle>> readStyles(const QByteArray& xml) {
    QHash<int, QString> numberFormats;
    std::vector<FontStyle> fonts;
    std::vector<Fill> fills;
    std::vector<std::array<BorderStyle, 4>> borders;
    std::vector<CellStyle> cellFormats;
    BoundedXmlReader reader(xml);
    // section holds the last list element opened, so the font, fill, border and xf children that
    // follow are read by the list they belong to.
    QString section;
    // Whether a list has room for one more entry; when not, the styles are refused.
    const auto roomFor = [&reader](std::size_t entries, const char* what) {
        // A list that already holds kMaxStyleEntries entries refuses the next one.
        if (entries < std::size_t(kMaxStyleEntries)) return true;
        // raiseError makes hasError true, so the break that follows ends in failure.
        reader.raiseError(
            QStringLiteral("it holds more than %1 %2").arg(kMaxStyleEntries).arg(QLatin1String(what)));
        return false;
    };
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView name = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (name == u"numFmt") {
            if (!roomFor(std::size_t(numberFormats.size()), "number formats")) break;
            const QStringView code = a.value(QLatin1String("formatCode"));
            // Every cell shown parses its format anew.
            if (code.size() > kMaxFormatCodeLength)
                return Result<std::vector<CellStyle>>::failure(
                    QStringLiteral("its number format %1 is longer than %2 characters")
                        .arg(a.value(QLatin1String("numFmtId")).toString())
                        .arg(kMaxFormatCodeLength));
            // A later numFmt with the same id replaces the earlier one.
            numberFormats.insert(a.value(QLatin1String("numFmtId")).toInt(), code.toString());
        } else if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs" ||
                   name == u"cellStyleXfs" || name == u"dxfs") {
            // cellStyleXfs and dxfs are tracked as sections only so that their xf and font
            // children are not read as cell formats or fonts.
            section = name.toString();
        } else if (section == u"fonts") {
            if (name == u"font") {
                if (!roomFor(fonts.size(), "fonts")) break;
                // Each font starts with no name and the default size; its children fill in the
                // rest.
                fonts.push_back(FontStyle{QString(), kDefaultFontSize});
            }
            // Font children that come before any font element are ignored.
            if (fonts.empty()) continue;
            FontStyle& f = fonts.back();
            if (name == u"name") f.name = a.value(QLatin1String("val")).toString();
            if (name == u"sz") f.size = a.value(QLatin1String("val")).toDouble();
            // <b/> without val means bold; val="0" means not bold.
            if (name == u"b") f.bold = flagOf(a, "val", true);
            if (name == u"i") f.italic = flagOf(a, "val", true);
            // A u element with no val, or with any val except none, underlines.
            if (name == u"u") f.underline = a.value(QLatin1String("val")) != u"none";
            if (name == u"color") f.color = rgbOf(a);
        } else if (section == u"fills") {
            if (name == u"fill") {
                if (!roomFor(fills.size(), "fills")) break;
                fills.push_back({});
            }
            if (fills.empty()) continue;
            if (name == u"patternFill")
                fills.back().solid = a.value(QLatin1String("patternType")) == u"solid";
            // For a solid pattern, the foreground colour is the cell's fill colour.
            if (name == u"fgColor") fills.back().color = rgbOf(a);
        } else if (section == u"borders") {
            if (name == u"border") {
                if (!roomFor(borders.size(), "borders")) break;
                borders.push_back({});
            }
            if (borders.empty()) continue;
            static const QHash<QString, BorderSide> sides = {{QStringLiteral("left"), BorderSide::Left},
                                                             {QStringLiteral("right"), BorderSide::Right},
                                                             {QStringLiteral("top"), BorderSide::Top},
                                                             {QStringLiteral("bottom"), BorderSide::Bottom}};
            // Children other than the four sides, such as diagonal, are ignored.
            const auto side = sides.constFind(name.toString());
            if (side != sides.cend())
                borders.back()[std::size_t(*side)] = borderStyleOf(a.value(QLatin1String("style")));
        } else if (section == u"cellXfs") {
            if (name == u"xf") {
                if (!roomFor(cellFormats.size(), "cell formats")) break;
                CellStyle style;
                const int numFmtId = a.value(QLatin1String("numFmtId")).toInt();
                // A custom format with this id wins over the built-in one.
                style.numberFormat = numberFormats.value(numFmtId, builtInFormat(numFmtId));
                const std::size_t font = a.value(QLatin1String("fontId")).toUInt();
                // A fontId outside the list keeps the style's default font.
                if (font < fonts.size()) style.font = fonts[font];
                // A font without a name takes the default font name.
                if (style.font.name.isEmpty()) style.font.name = QString::fromLatin1(kDefaultFontName);
                const std::size_t fill = a.value(QLatin1String("fillId")).toUInt();
                if (fill < fills.size() && fills[fill].solid) {
                    style.hasFill = true;
                    style.fillColor = fills[fill].color;
                }
                const std::size_t border = a.value(QLatin1String("borderId")).toUInt();
                if (border < borders.size()) style.borders = borders[border];
                cellFormats.push_back(style);
            } else if (name == u"alignment" && !cellFormats.empty()) {
                CellStyle& style = cellFormats.back();
                const QStringView h = a.value(QLatin1String("horizontal"));
                // Any other horizontal value, or none at all, reads as General.
                style.horizontal = h == u"left"     ? HorizontalAlignment::Left
                                   : h == u"center" ? HorizontalAlignment::Center
                                   : h == u"right"  ? HorizontalAlignment::Right
                                                    : HorizontalAlignment::General;
                const QStringView v = a.value(QLatin1String("vertical"));
                // Any vertical value except center and top, a missing one included, reads as
                // Bottom.
                style.vertical = v == u"center" ? VerticalAlignment::Center
                                 : v == u"top"  ? VerticalAlignment::Top
                                                : VerticalAlignment::Bottom;
                style.wrapText = flagOf(a, "wrapText", false);
            } else if (name == u"protection" && !cellFormats.empty()) {
                // Cells are locked unless locked is "0" or "false".
                cellFormats.back().locked = flagOf(a, "locked", true);
            }
        }
    }
    // Errors raised by roomFor or by the reader itself surface here.
    if (reader.hasError()) return Result<std::vector<CellStyle>>::failure(reader.errorString());
    return cellFormats;
}

QString tooLongText(const QString& what) {
    return QStringLiteral("%1 holds more than %2 characters").arg(what).arg(kMaxCellText);
}

QString tooManyStrings() { return QStringLiteral("it holds more than %1 strings").arg(kMaxSharedStrings); }

Result<QStringList> readSharedStrings(const QByteArray& xml) {
    QStringList strings;
    BoundedXmlReader reader(xml);
    QString current;
    bool inPhonetic = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Each si begins a new string, built from every t inside it, including the t elements
            // of its rich-text runs.
            if (reader.name() == u"si") current.clear();
            // Phonetic runs (rPh) hold readings that the cell does not show, so their text is left
            // out.
            if (reader.name() == u"rPh") inPhonetic = true;
            if (reader.name() == u"t" && !inPhonetic) current += reader.readElementText();
            // The length is checked after each element, so an over-long string fails before more
            // text is appended.
            if (current.size() > kMaxCellText)
                return Result<QStringList>::failure(
                    tooLongText(QStringLiteral("the string at index %1").arg(strings.size())));
        } else if (token == QXmlStreamReader::EndElement) {
            // The count is checked just before a string is added, so the list can never exceed
            // kMaxSharedStrings.
            if (reader.name() == u"si" && strings.size() == kMaxSharedStrings)
                return Result<QStringList>::failure(tooManyStrings());
            if (reader.name() == u"si") strings << current;
            if (reader.name() == u"rPh") inPhonetic = false;
        }
    }
    if (reader.hasError()) return Result<QStringList>::failure(reader.errorString());
    return strings;
}

struct SheetEntry {
    QString name;
    QString part;
};

// workbook.xml and its relations: the sheets in order with the part of each.
Result<std::vector<SheetEntry>> readSheetList(const QByteArray& workbookXml, const QByteArray& relationsXml,
                                              int& activeSheet) {
    QHash<QString, QString> targets;
    BoundedXmlReader rels(relationsXml);
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship") {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // A target is relative to xl/ unless it starts with '/', which marks a path from the
            // archive root: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
        }
    }
    std::vector<SheetEntry> sheets;
    BoundedXmlReader reader(workbookXml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = reader.attributes();
        // activeTab counts from 0; read resets values outside the sheets to 0.
        if (reader.name() == u"workbookView") activeSheet = a.value(QLatin1String("activeTab")).toInt();
        if (reader.name() != u"sheet") continue;
        QString id;
        // The relation id is matched by its local name, whatever namespace prefix it carries.
        for (const QXmlStreamAttribute& attribute : a)
            if (attribute.name() == u"id") id = attribute.value().toString();
        // A sheet whose id has no relation gets an empty part name, which read later reports as a
        // missing sheet.
        sheets.push_back({a.value(QLatin1String("name")).toString(), targets.value(id)});
    }
    // An error in either document fails the whole list.
    for (const BoundedXmlReader* part : {&rels, &reader})
        if (part->hasError()) return Result<std::vector<SheetEntry>>::failure(part->errorString());
    return sheets;
}

// Turns the styles of a file into the workbook's table, keeping xf order.
struct StyleMap {
    StyleTable table;
    // byXf[xf] is the table index that intern returned for the file's xf number xf.
    std::vector<int> byXf;
    std::vector<bool> dateStyle;  // by table index
    // An xf outside the file's list, negative or missing, maps to index 0.
    int map(int xf) const { return xf >= 0 && std::size_t(xf) < byXf.size() ? byXf[std::size_t(xf)] : 0; }
};

// What the sheets are read with: the workbook's styles and shared strings,
// and the cells that the sheets together may still give.
struct SheetContext {
    const StyleMap& styles;
    const QStringList& strings;
    // The budget is shared by all sheets, so the limit applies to the workbook, not to each sheet.
    std::int64_t cellsLeft = kMaxCells;
};

QString tooManyCells() { return QStringLiteral("its sheets hold more than %1 cells").arg(kMaxCells); }

// What one cell element writes: its style, and its value when it has one.
struct CellWrite {
    int column = 0;
    int style = 0;
    // When hasValue is false only the style is written, and whatever value the cell already holds
    // stays.
    bool hasValue = false;
    ValueKind kind = ValueKind::Empty;
    double number = 0;
    QString text;

    void applyTo(Cell& cell) const {
        cell.style = style;
        if (!hasValue) return;
        cell.kind = kind;
        cell.number = number;
        cell.text = text;
    }
};

// A cell's number. Most are plain ASCII numbers, read here without the
// copies that QString::toDouble makes; the rest go through it.
double numberOf(const QString& text, bool& ok) {
    char ascii[64];
    if (text.size() < qsizetype(sizeof ascii)) {
        qsizetype length = 0;
        for (const QChar c : text) {
            if (c.unicode() > 127) break;
            ascii[length++] = char(c.unicode());
        }
        double number = 0;
        const auto [end, error] = std::from_chars(ascii, ascii + length, number);
        if (length == text.size() && length > 0 && error == std::errc() && end == ascii + length) {
            ok = true;
            return number;
        }
    }
    return text.toDouble(&ok);
}

Status readCell(BoundedXmlReader& reader, SheetContext& context, int row, int& nextColumn,
                std::vector<CellWrite>& writes) {
    const StyleMap& styles = context.styles;
    const QXmlStreamAttributes a = reader.attributes();
    // A cell without r follows the previous cell of its row; the first such cell of a row element
    // is in column 0.
    int column = nextColumn;
    if (a.hasAttribute(QLatin1String("r"))) {
        const QStringView reference = a.value(QLatin1String("r"));
        int referenceRow = 0;
        // parseCellName reads plain names such as B7 quickly; anything else must parse as a
        // reference to exactly one cell.
        if (!parseCellName(reference, referenceRow, column)) {
            const Result<CellRect> rect = parseReference(reference.toString());
            if (!rect.ok() || rect->rowCount() != 1 || rect->columnCount() != 1)
                return Status::failure(QStringLiteral("the cell reference \"%1\" names no cell of the sheet")
                                           .arg(reference.toString()));
            // Only the column of r is used; the cell belongs to the row of the row element around
            // it, whatever row r names.
            column = rect->firstColumn;
        }
    }
    if (column >= kMaxColumns)
        return Status::failure(
            QStringLiteral("row %1 has a cell after the sheet's last column").arg(row + 1));
    nextColumn = column + 1;
    const QStringView type = a.value(QLatin1String("t"));
    const int style = styles.map(a.value(QLatin1String("s")).toInt());
    QString valueText;
    bool hasValue = false;
    // v holds the value. is holds inline text, either directly in t or split over rich-text runs
    // r. Every other child, such as f, is skipped.
    while (reader.readNextStartElement()) {
        if (reader.name() == u"v") {
            valueText = reader.readElementText();
            hasValue = true;
        } else if (reader.name() == u"is") {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"t") {
                    valueText += reader.readElementText();
                } else if (reader.name() == u"r") {
                    while (reader.readNextStartElement()) {
                        if (reader.name() == u"t")
                            valueText += reader.readElementText();
                        else
                            reader.skipCurrentElement();
                    }
                } else {
                    reader.skipCurrentElement();
                }
            }
            hasValue = true;
        } else {
            reader.skipCurrentElement();
        }
    }
    if (valueText.size() > kMaxCellText)
        return Status::failure(tooLongText(QStringLiteral("the cell %1").arg(cellName(row, column))));
    // A cell with neither a value nor a style adds nothing, so it uses none of the cell budget.
    if (!hasValue && style == 0) return {};
    // The budget drops below zero on the first cell too many, and read checks for that case on its
    // own.
    if (--context.cellsLeft < 0) return Status::failure(tooManyCells());
    CellWrite& write = writes.emplace_back(CellWrite{column, style, hasValue, ValueKind::Empty, 0, {}});
    if (!hasValue) return {};
    if (type == u"s") {
        const int index = valueText.toInt();
        write.kind = ValueKind::Text;
        // A shared-string index outside the list gives empty text instead of failing.
        write.text = index >= 0 && index < context.strings.size() ? context.strings[index] : QString();
    } else if (type == u"inlineStr" || type == u"str" || type == u"e") {
        write.kind = ValueKind::Text;
        write.text = valueText;
    } else {
        bool ok = false;
        write.number = numberOf(valueText, ok);
        // A value that is not a number leaves the cell with its style only.
        write.hasValue = ok;
        // Whether a number is a date depends only on the number format of its style, looked up in
        // dateStyle.
        write.kind = styles.dateStyle[std::size_t(style)] ? ValueKind::DateTime : ValueKind::Number;
    }
    return {};
}

// A write to a cell left of the last one that its row holds, put off to
// the end of the sheet.
struct LateWrite {
    int row = 0;
    CellWrite write;
};

// A row's cells go into the sheet from left to right, whatever order the
// file gives them in: a cell put before others moves them all, which for a
// row written from right to left would take minutes. A row element's cells
// that lie right of what its row holds are put in at once; the others wait
// for the end of the sheet, when each row takes them in one pass
// (writeLateRows), since the cells of one row may come in many row elements.
// Writes to one cell keep their order: once a write to a cell waits, every
// later one does.
void writeRow(SheetData& sheet, int row, std::vector<CellWrite>& writes, std::vector<LateWrite>& late) {
    // stable_sort keeps several writes to one column in the order the file gave them.
    const auto byColumn = [](const CellWrite& a, const CellWrite& b) { return a.column < b.column; };
    if (!std::is_sorted(writes.begin(), writes.end(), byColumn))
        std::stable_sort(writes.begin(), writes.end(), byColumn);
    if (writes.empty()) return;
    if (sheet.cells.row(row).empty()) {
        // The common case, a row given once: its cells made in one go.
        std::vector<PlacedCell> cells;
        cells.reserve(writes.size());
        for (const CellWrite& write : writes) {
            // Consecutive writes to the same column share one cell, the later applied over the
            // earlier.
            if (cells.empty() || cells.back().column != write.column)
                cells.push_back(PlacedCell{write.column, {}});
            write.applyTo(cells.back().cell);
        }
        sheet.cells.replaceRow(row, std::move(cells));
        writes.clear();
        return;
    }
    for (CellWrite& write : writes) {
        const std::vector<PlacedCell>& cells = sheet.cells.row(row);
        // A column to the right of the row's last cell is appended; any other waits, so nothing is
        // inserted in the middle of a row here.
        if (cells.empty() || cells.back().column < write.column)
            write.applyTo(sheet.cells.at(row, write.column));
        else
            late.push_back({row, std::move(write)});
    }
    writes.clear();
}

void writeLateRows(SheetData& sheet, std::vector<LateWrite>& late) {
    // The sort is stable, so writes to the same cell keep the order they arrived in.
    std::stable_sort(late.begin(), late.end(), [](const LateWrite& a, const LateWrite& b) {
        return a.row != b.row ? a.row < b.row : a.write.column < b.write.column;
    });
    for (auto from = late.begin(); from != late.end();) {
        const int row = from->row;
        // held is the row as it stands; the new row is built beside it and swapped in with
        // replaceRow.
        const std::vector<PlacedCell>& held = sheet.cells.row(row);
        std::vector<PlacedCell> cells;
        cells.reserve(held.size());
        auto old = held.begin();
        for (; from != late.end() && from->row == row; ++from) {
            const int column = from->write.column;
            // Example: with held columns 2 and 5 and late writes to 1 and 5, column 1 is made new
            // ahead of 2. Then 2 is copied, held 5 is taken over and the write is applied to it,
            // and any later cells are appended at the end.
            for (; old != held.end() && old->column < column; ++old) cells.push_back(*old);
            // A second write to the same column reuses the cell just placed.
            if (cells.empty() || cells.back().column != column) {
                if (old != held.end() && old->column == column)
                    cells.push_back(*old++);
                else
                    cells.push_back(PlacedCell{column, {}});
            }
            from->write.applyTo(cells.back().cell);
        }
        cells.insert(cells.end(), old, held.end());
        sheet.cells.replaceRow(row, std::move(cells));
    }
    late.clear();
}

// A row or column number of the file (counted from 1) within 1 to `last`, as
// counted from 0; nothing for a number outside, however large.
std::optional<int> indexWithin(QStringView number, int last) {
    bool ok = false;
    // The number is read as long long, so "99999999999" is refused instead of wrapping around in
    // an int.
    const qlonglong value = number.toLongLong(&ok);
    // Example: with last = 10, "1" gives 0 and "10" gives 9, while "0" and "11" give nothing.
    if (!ok || value < 1 || value > last) return std::nullopt;
    return int(value - 1);
}

Status readSheetData(BoundedXmlReader& reader, SheetData& sheet, SheetContext& context) {
    int nextRow = 0;
    std::vector<CellWrite> writes;
    std::vector<LateWrite> late;
    while (reader.readNextStartElement()) {
        if (reader.name() != u"row") {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = reader.attributes();
        // A row without r follows the previous row, and the first such row is row 0.
        int row = nextRow;
        if (a.hasAttribute(QLatin1String("r"))) {
            const QStringView number = a.value(QLatin1String("r"));
            const std::optional<int> index = indexWithin(number, kMaxRows);
            if (!index)
                return Status::failure(QStringLiteral("row \"%1\" lies outside the sheet's %2 rows")
                                           .arg(number.toString())
                                           .arg(kMaxRows));
            row = *index;
        } else if (row >= kMaxRows) {
            return Status::failure(QStringLiteral("a row comes after the sheet's last row"));
        }
        nextRow = row + 1;
        // Heights are kept only for rows marked with customHeight.
        if (flagOf(a, "customHeight", false)) sheet.rowHeights[row] = a.value(QLatin1String("ht")).toDouble();
        // Columns start again from 0 in every row element.
        int nextColumn = 0;
        while (reader.readNextStartElement()) {
            if (reader.name() != u"c") {
                reader.skipCurrentElement();
                continue;
            }
            if (Status s = readCell(reader, context, row, nextColumn, writes); !s) return s;
        }
        // A row's cells are written when its row element ends, so writes holds one row element's
        // cells at a time.
        writeRow(sheet, row, writes, late);
    }
    // Writes held back, for columns left of what a row already held, are applied only after all
    // row elements, with each row rebuilt once.
    writeLateRows(sheet, late);
    return {};
}

Status readSheetElement(BoundedXmlReader& reader, SheetData& sheet, SheetContext& context) {
    const QStringView name = reader.name();
    const QXmlStreamAttributes a = reader.attributes();
    if (name == u"sheetData") {
        return readSheetData(reader, sheet, context);
    } else if (name == u"col") {
        // Both ends must lie within the sheet, or the whole sheet is refused.
        const std::optional<int> first = indexWithin(a.value(QLatin1String("min")), kMaxColumns);
        const std::optional<int> last = indexWithin(a.value(QLatin1String("max")), kMaxColumns);
        if (!first || !last)
            return Status::failure(
                QStringLiteral("columns \"%1\" to \"%2\" lie outside the sheet's %3 columns")
                    .arg(a.value(QLatin1String("min")).toString(), a.value(QLatin1String("max")).toString())
                    .arg(kMaxColumns));
        // A col element without width changes no width.
        if (a.hasAttribute(QLatin1String("width"))) {
            const double width = characterWidth(a.value(QLatin1String("width")).toDouble());
            sheet.columnWidths.set(*first, *last, width);
        }
    } else if (name == u"mergeCell") {
        // Mostly "A1:B2", read without the copies of parseReference.
        const QStringView ref = a.value(QLatin1String("ref"));
        const qsizetype colon = ref.indexOf(u':');
        int top = 0, left = 0, bottom = 0, right = 0;
        // Either corner may come first: min and max make "B2:A1" the same area as "A1:B2".
        if (colon > 0 && parseCellName(ref.first(colon), top, left) &&
            parseCellName(ref.sliced(colon + 1), bottom, right)) {
            sheet.merges.push_back(CellRect{std::min(top, bottom), std::min(left, right),
                                            std::max(top, bottom), std::max(left, right)});
        } else if (const Result<CellRect> rect = parseReference(ref.toString()); rect.ok()) {
            sheet.merges.push_back(*rect);
        }
    } else if (name == u"sheetProtection") {
        // Protection is on only when sheet is "1" or "true".
        sheet.isProtected = flagOf(a, "sheet", false);
        // The password attribute is read as hexadecimal; a missing or unreadable one gives 0,
        // which Worksheet::unprotect accepts with any password.
        sheet.passwordHash = std::uint16_t(a.value(QLatin1String("password")).toString().toUInt(nullptr, 16));
    } else if (name == u"pageMargins") {
        sheet.pageSetup.leftMargin = a.value(QLatin1String("left")).toDouble();
        sheet.pageSetup.rightMargin = a.value(QLatin1String("right")).toDouble();
        sheet.pageSetup.topMargin = a.value(QLatin1String("top")).toDouble();
        sheet.pageSetup.bottomMargin = a.value(QLatin1String("bottom")).toDouble();
    } else if (name == u"printOptions") {
        sheet.pageSetup.centerHorizontally = flagOf(a, "horizontalCentered", false);
    } else if (name == u"pageSetup") {
        sheet.pageSetup.paper =
            a.value(QLatin1String("paperSize")).toInt() == 1 ? PaperSize::Letter : PaperSize::A4;
        sheet.pageSetup.landscape = a.value(QLatin1String("orientation")) == u"landscape";
        // fitToWidth and fitToHeight keep their default of 1 unless the file gives them.
        if (a.hasAttribute(QLatin1String("fitToWidth")))
            sheet.pageSetup.fitToWidth = a.value(QLatin1String("fitToWidth")).toInt();
        if (a.hasAttribute(QLatin1String("fitToHeight")))
            sheet.pageSetup.fitToHeight = a.value(QLatin1String("fitToHeight")).toInt();
    }
    return {};
}

// Merged areas lie apart in every sheet of a spreadsheet program; a cell in
// two of them would belong to neither. Rows are swept from the top, keeping
// the areas that reach the current row by their first column: those lie
// apart, so a new area can only meet its neighbours there.
Status checkMergesApart(const std::vector<CellRect>& merges) {
    std::vector<const CellRect*> byTop;
    byTop.reserve(merges.size());
    for (const CellRect& merge : merges) byTop.push_back(&merge);
    std::stable_sort(byTop.begin(), byTop.end(),
                     [](const CellRect* a, const CellRect* b) { return a->firstRow < b->firstRow; });
    std::map<int, const CellRect*> reaching;  // by first column
    using Ending = std::pair<int, int>;       // last row, first column
    std::priority_queue<Ending, std::vector<Ending>, std::greater<>> endings;
    for (const CellRect* merge : byTop) {
        // Areas whose last row lies above the new area's first row no longer reach it, so they
        // leave the map.
        for (; !endings.empty() && endings.top().first < merge->firstRow; endings.pop())
            reaching.erase(endings.top().second);
        // Areas that still reach the row lie apart, so in firstColumn order they are also in
        // lastColumn order. Only the nearest one starting at or left of the new area's last column
        // can meet it. Example: with A1:B2 reaching, B2:C3 arrives at row 1; the nearest is A1:B2,
        // whose last column B reaches B2:C3's first, so the two overlap.
        auto next = reaching.upper_bound(merge->lastColumn);
        if (next != reaching.begin() && std::prev(next)->second->lastColumn >= merge->firstColumn)
            return Status::failure(QStringLiteral("its merged areas %1 and %2 overlap")
                                       .arg(rectName(*std::prev(next)->second), rectName(*merge)));
        // An area starting in the same column as a reaching one always fails above, so no key is
        // ever taken twice.
        reaching.emplace_hint(next, merge->firstColumn, merge);
        endings.emplace(merge->lastRow, merge->firstColumn);
    }
    return {};
}

Status readSheet(const QByteArray& xml, SheetData& sheet, SheetContext& context) {
    bool fitToPage = false;
    PageSetup& page = sheet.pageSetup;
    // The page setup is rebuilt from the file alone, whatever the sheet held before.
    page = PageSetup{};
    page.fitToWidth = page.fitToHeight = 1;  // the attributes' defaults
    BoundedXmlReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        // pageSetUpPr may appear anywhere in the sheet; its flag takes effect only at the end.
        if (reader.name() == u"pageSetUpPr") fitToPage = flagOf(reader.attributes(), "fitToPage", false);
        if (Status s = readSheetElement(reader, sheet, context); !s) return s;
    }
    if (reader.hasError()) return Status::failure(reader.errorString());
    // Without fitToPage, both fit counts are 0, whatever the pageSetup element gave.
    if (!fitToPage) page.fitToWidth = page.fitToHeight = 0;
    return checkMergesApart(sheet.merges);
}

}  // namespace

Result<WorkbookSnapshot> read(const QString& path) {
    const auto failed = [&path](const QString& why) {
        return Result<WorkbookSnapshot>::failure(QStringLiteral("%1 %2").arg(path, why));
    };
    const QFileInfo info(path);
    if (!info.exists()) return failed(QStringLiteral("could not be found."));
    if (!info.isFile()) return failed(QStringLiteral("is not a file."));
    int zipError = 0;
    // The path is encoded with QFile::encodeName, the encoding the platform uses for file names.
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError));
    if (!archive) {
        // Only trouble opening or reading the file itself is reported as unreadable; a file that
        // opens but is not a zip archive is not a workbook.
        if (zipError == ZIP_ER_OPEN || zipError == ZIP_ER_READ)
            return failed(QStringLiteral("could not be read."));
        return failed(QStringLiteral("is not a workbook."));
    }
    PartReader parts(archive.get());
    const auto damaged = [&] { return failed(QStringLiteral("is damaged: %1.").arg(parts.damage())); };
    const auto workbookXml = parts.read(QStringLiteral("xl/workbook.xml"));
    const auto relationsXml = parts.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    // Damage is checked before absence, because a part that is too large or corrupt also comes
    // back as nothing.
    if (!parts.damage().isEmpty()) return damaged();
    // Both parts are required; a zip archive without them is some other kind of file.
    if (!workbookXml || !relationsXml) return failed(QStringLiteral("is not a workbook."));

    WorkbookSnapshot snapshot;
    const Result<std::vector<SheetEntry>> list =
        readSheetList(*workbookXml, *relationsXml, snapshot.activeSheet);
    if (!list) return failed(QStringLiteral("is damaged: in its list of sheets, %1.").arg(list.error()));
    const std::vector<SheetEntry>& entries = *list;
    if (entries.empty()) return failed(QStringLiteral("is not a workbook: it holds no worksheet."));
    // A workbook too large as a whole is refused before any time goes into its parts.
    std::vector<QString> toRead = {QStringLiteral("xl/styles.xml"), QStringLiteral("xl/sharedStrings.xml")};
    // Styles and shared strings are optional, and fit skips any part the archive lacks.
    for (const SheetEntry& entry : entries) toRead.push_back(entry.part);
    if (!parts.fit(toRead)) return damaged();

    StyleMap styles;
    // A workbook without styles.xml leaves byXf empty, so every cell's style maps to index 0.
    if (const auto stylesXml = parts.read(QStringLiteral("xl/styles.xml"))) {
        const Result<std::vector<CellStyle>> read = readStyles(*stylesXml);
        if (!read) return failed(QStringLiteral("is damaged: in its styles, %1.").arg(read.error()));
        for (const CellStyle& style : *read) styles.byXf.push_back(styles.table.intern(style));
    }
    for (const CellStyle& style : styles.table.styles())
        styles.dateStyle.push_back(NumberFormat::isDateFormat(style.numberFormat));
    QStringList strings;
    if (const auto stringsXml = parts.read(QStringLiteral("xl/sharedStrings.xml"))) {
        // Counting the si elements first refuses a huge list before any string is built.
        if (BoundedXmlReader::countElements(*stringsXml, "si") > kMaxSharedStrings)
            return failed(QStringLiteral("is damaged: in its shared strings, %1.").arg(tooManyStrings()));
        Result<QStringList> read = readSharedStrings(*stringsXml);
        if (!read) return failed(QStringLiteral("is damaged: in its shared strings, %1.").arg(read.error()));
        strings = std::move(*read);
    }
    // A styles or shared strings part that exists but could not be unpacked is reported here.
    if (!parts.damage().isEmpty()) return damaged();

    SheetContext context{styles, strings};
    qsizetype cellElements = 0;
    for (const SheetEntry& entry : entries) {
        const auto xml = parts.read(entry.part);
        // Each sheet's part is unpacked just before that sheet is read, so only one sheet's bytes
        // are held at a time.
        if (!parts.damage().isEmpty()) return damaged();
        if (!xml)
            return failed(QStringLiteral("is not a workbook: the sheet \"%1\" is missing.").arg(entry.name));
        // Cell elements are counted before they are read, so that a sheet
        // of too many is refused at once; the count while reading holds
        // for what the count of the bytes cannot see.
        cellElements += BoundedXmlReader::countElements(*xml, "c");
        if (cellElements > kMaxCells) return failed(QStringLiteral("is damaged: %1.").arg(tooManyCells()));
        SheetData sheet;
        sheet.name = entry.name;
        const Status s = readSheet(*xml, sheet, context);
        // This check comes before s so that running out of cells gives the same message as the
        // count above, not one that names the sheet.
        if (context.cellsLeft < 0) return failed(QStringLiteral("is damaged: %1.").arg(tooManyCells()));
        if (!s)
            return failed(QStringLiteral("is damaged: in the sheet \"%1\", %2.").arg(entry.name, s.error()));
        snapshot.sheets.push_back(std::move(sheet));
    }
    // An activeTab that points past the sheets falls back to the first sheet.
    if (snapshot.activeSheet < 0 || std::size_t(snapshot.activeSheet) >= snapshot.sheets.size())
        snapshot.activeSheet = 0;
    // The table's styles are listed in index order, matching the indexes that the cells hold.
    snapshot.styles = styles.table.styles();
    return snapshot;
}

}  // namespace Spreadsheet::XlsxReader
