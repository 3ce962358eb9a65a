/*
 * Builds the report and certificate template workbooks from fixed layout tables and writes them to
 * a folder. Each Layout gives a file and sheet name, column widths, row heights, and a list of
 * Items that style cells, merge ranges and place texts. buildTemplate finds a layout by file name
 * and applies its items in order through applyItem, which turns each Look into a CellStyle with
 * styleOf and interns it. It then sets the page and, for protected layouts, the hashed worksheet
 * password. writeTemplates writes every layout in the order of templateNames.
 */
#include "tools/template_generator/report_templates.h"

#include <QDir>

#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/sheet_password.h"
#include "platform/spreadsheet/xlsx_writer.h"

namespace ReportTemplates {
namespace {

using namespace Spreadsheet;

// Each look maps to one fixed CellStyle through styleOf, so items of the same look get the same
// style.
enum class Look {
    Title,
    Subtitle,
    Heading,
    Label,
    StrongField,
    Field,
    FreeText,
    Value,
    ColumnHeading,
    Note,
    Signature
};

// One entry of a layout: a cell or a range with its look and text. A range
// given with merge set becomes one merged cell holding the text.
struct Item {
    // A cell such as "B10" or a range such as "D20:D37". Every cell in the range gets the look's
    // style.
    const char* reference;
    Look look;
    // Written only to the top-left cell of the range. An empty text leaves the cells without a
    // value.
    const char* text = "";
    // Ignored for a single cell, since there is nothing to merge.
    bool merge = false;
};

// Inclusive rows. {3, 7, 8} gives rows 3, 4, 5, 6 and 7 a height of 8 points each.
struct RowSpan {
    int first;  // from 1
    int last;
    double height;  // points
};

struct Layout {
    const char* fileName;
    const char* sheetName;
    // Entry 0 is column A, entry 1 is column B, and so on.
    std::vector<double> columnWidths;  // characters, from column A
    std::vector<RowSpan> rows;         // rows of their own height
    std::vector<Item> items;
    // Otherwise the sheet may run over several pages tall; it is always fitted to one page wide.
    bool onePage = false;  // fit the whole sheet on one page
    // When set, the sheet is protected with the hash of the worksheet password, even an empty one.
    bool isProtected = false;
};

// Font and fill colours shared by the looks below.
constexpr std::uint32_t kInk = 0x1F3864;
constexpr std::uint32_t kGrey = 0x595959;
constexpr std::uint32_t kBand = 0xDDEBF7;
constexpr std::uint32_t kShade = 0xF2F2F2;

// Every look starts left-aligned and vertically centred, and sets only what differs from that.
CellStyle styleOf(Look look) {
    CellStyle s;
    s.horizontal = HorizontalAlignment::Left;
    s.vertical = VerticalAlignment::Center;
    // Sets the bottom border alone. The looks use it for underlines under titles, headings, fields
    // and signature lines.
    const auto bottom = [&s](BorderStyle b) { s.borders[std::size_t(BorderSide::Bottom)] = b; };
    switch (look) {
        case Look::Title:
            s.font.size = 16;
            s.font.bold = true;
            s.font.color = kInk;
            s.horizontal = HorizontalAlignment::Center;
            s.hasFill = true;
            s.fillColor = kBand;
            bottom(BorderStyle::Medium);
            break;
        case Look::Subtitle:
            s.font.size = 10;
            s.font.italic = true;
            s.font.color = kGrey;
            s.horizontal = HorizontalAlignment::Center;
            break;
        case Look::Heading:
            s.font.size = 12;
            s.font.bold = true;
            s.font.color = kInk;
            bottom(BorderStyle::Thin);
            break;
        // Labels keep the plain default style.
        case Look::Label:
            break;
        case Look::StrongField:
            s.font.bold = true;
            bottom(BorderStyle::Hair);
            break;
        case Look::Field:
            bottom(BorderStyle::Hair);
            break;
        case Look::FreeText:
            // What a person typed has no bound: it wraps, and the printout
            // makes it smaller where it needs more lines than the field has.
            bottom(BorderStyle::Hair);
            s.wrapText = true;
            break;
        // Right-aligned, for numbers set beside their labels.
        case Look::Value:
            s.horizontal = HorizontalAlignment::Right;
            break;
        case Look::ColumnHeading:
            s.font.bold = true;
            s.hasFill = true;
            s.fillColor = kShade;
            bottom(BorderStyle::Thin);
            break;
        // Small, grey and italic, and it wraps so that a long note stays inside its merged range.
        case Look::Note:
            s.font.size = 9;
            s.font.italic = true;
            s.font.color = kGrey;
            s.wrapText = true;
            break;
        case Look::Signature:
            bottom(BorderStyle::Thin);
            break;
    }
    return s;
}

// Built once on first use, as a function-local static, and shared by findLayout and templateNames.
// There are five layouts: four log reports, then the certificate. Only the certificate sets
// onePage and isProtected, through its two trailing true values. Items with no text only style and
// merge their cells. A range without merge, such as "D20:D37", styles 18 separate cells. Items
// apply in list order, so a later item over the same cell replaces the style of an earlier one.
const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all = {
        {"KD7M_cfg_log.xls",
         "Cfg_log",
         {2, 24, 2, 26, 3, 15, 2, 12, 2},
         {{1, 1, 30}, {3, 7, 8}, {15, 17, 8}},
         {{"A1:I1", Look::Title, "Meradyn Q31x/Q32x Configuration Log", true},
          {"A2:I2", Look::Subtitle, "Settings read from the meter", true},
          {"B8:I8", Look::Heading, "Report"},
          {"B10", Look::Label, "Date/Time:"},
          {"D10", Look::Field},
          {"B12", Look::Label, "Firmware Version:"},
          {"D12", Look::Field},
          {"B14", Look::Label, "Meter Serial Number:"},
          {"D14", Look::Field},
          {"B18:D18", Look::Heading, "Meter Settings"},
          {"F18:H18", Look::Heading, "Gas Composition"},
          {"B20", Look::Label, "Flow Unit:"},
          {"B21", Look::Label, "Temperature Unit:"},
          {"B22", Look::Label, "Pressure Unit:"},
          {"B23", Look::Label, "Low Flow Cutoff:"},
          {"B24", Look::Label, "Output Filter Time:"},
          {"B25", Look::Label, "Pipe Inner Diameter:"},
          {"B26", Look::Label, "Gas Density:"},
          {"B27", Look::Label, "Gross Heating Value:"},
          {"B28", Look::Label, "Reference Temperature:"},
          {"B29", Look::Label, "Reference Pressure:"},
          {"B30", Look::Label, "High Flow Alarm:"},
          {"B31", Look::Label, "Low Flow Alarm:"},
          {"B32", Look::Label, "High Temperature Alarm:"},
          {"B33", Look::Label, "Low Temperature Alarm:"},
          {"B34", Look::Label, "4-20 mA Output 1 Carries:"},
          {"B35", Look::Label, "Output 1 at 20 mA:"},
          {"B36", Look::Label, "Output 1 at 4 mA:"},
          {"B37", Look::Label, "K Factor:"},
          {"D20:D37", Look::Field},
          {"F20", Look::Label, "Gas Mixlane:"},
          {"H20", Look::StrongField},
          {"F21:F39", Look::Label},
          {"H21:H39", Look::Value}}},
        {"KD7M_events_log.xls",
         "Event_Log",
         {2, 10, 20, 34, 2, 2, 2, 2, 2, 2, 2},
         {{1, 1, 30}, {3, 7, 8}, {15, 18, 8}},
         {{"A1:K1", Look::Title, "Meradyn Q31x/Q32x Event Log", true},
          {"A2:K2", Look::Subtitle, "Records of the meter's event log", true},
          {"B8:K8", Look::Heading, "Report"},
          {"C10", Look::Label, "Date/Time:"},
          {"D10", Look::Field},
          {"C12", Look::Label, "Firmware Version:"},
          {"D12", Look::Field},
          {"C14", Look::Label, "Meter Serial Number:"},
          {"D14", Look::Field},
          {"B19", Look::ColumnHeading, "Rec Num:"},
          {"C19", Look::ColumnHeading, "Date/Time:"},
          {"D19:K19", Look::ColumnHeading, "Event:", true}}},
        {"KD7M_HXL_log.xls",
         "HXL_Log",
         {2, 10, 20, 11, 2, 12, 10, 12},
         {{1, 1, 30}, {3, 7, 8}, {15, 18, 8}},
         {{"A1:H1", Look::Title, "Meradyn Q31x/Q32x HXL Log", true},
          {"A2:H2", Look::Subtitle, "Records of the meter's HXL log", true},
          {"B8:H8", Look::Heading, "Report"},
          {"C10", Look::Label, "Date/time:"},
          {"D10:G10", Look::Field, "", true},
          {"C12", Look::Label, "Firmware Version:"},
          {"D12:G12", Look::Field, "", true},
          {"C14", Look::Label, "Meter Serial Number:"},
          {"D14:G14", Look::Field, "", true},
          {"B19", Look::ColumnHeading, "Rec Num:"},
          {"C19", Look::ColumnHeading, "Date/Time:"},
          {"D19", Look::ColumnHeading, "Rec Type:"},
          {"E19", Look::ColumnHeading},
          {"F19", Look::ColumnHeading, "Flow:"},
          {"G19", Look::ColumnHeading, "Temp:"},
          {"H19", Look::ColumnHeading, "DTot:"}}},
        {"KD7M_24hrs_log.xls",
         "Tot24log",
         {2, 8, 19, 13, 2, 2, 2, 8, 19, 13},
         {{1, 1, 30}, {3, 7, 8}, {15, 17, 8}},
         {{"A1:J1", Look::Title, "Meradyn Q31x/Q32x 24 Hour Totals Log", true},
          {"A2:J2", Look::Subtitle, "Daily totals of the last 40 days", true},
          {"B8:J8", Look::Heading, "Report"},
          {"C10", Look::Label, "Date/Time:"},
          {"D10:G10", Look::Field, "", true},
          {"C12", Look::Label, "Firmware Version:"},
          {"D12:G12", Look::Field, "", true},
          {"C14", Look::Label, "Meter Serial Number:"},
          {"D14:G14", Look::Field, "", true},
          {"C18", Look::Label, "Total Unit:"},
          {"D18", Look::Field},
          {"B19", Look::ColumnHeading, "Day"},
          {"C19", Look::ColumnHeading, "Date/Time"},
          {"D19", Look::ColumnHeading, "Total"},
          {"H19", Look::ColumnHeading, "Day"},
          {"I19", Look::ColumnHeading, "Date/Time"},
          {"J19", Look::ColumnHeading, "Total"},
          {"D20:D39", Look::Value},
          {"J20:J39", Look::Value},
          {"B40:J40", Look::Note, "Days 1 to 20 are listed on the left, days 21 to 40 on the right.", true}}},
        {"Verimo_certificate.xls",
         "Verimo Certificate",
         {2, 25, 12, 17, 16, 15, 1, 17},
         {{1, 2, 22}, {4, 6, 8}, {25, 25, 30}, {26, 35, 8}},
         {{"A1:H2", Look::Title, "Verimo Calibration Verification Certificate", true},
          {"A3:H3", Look::Subtitle, "Meradyn Q31x/Q32x gas mass flow meter", true},
          {"B7:H7", Look::Heading, "Verification"},
          {"B9", Look::Label, "Test Date:"},
          {"C9:D9", Look::Field, "", true},
          {"E9", Look::Label, "Test Time:"},
          {"F9:H9", Look::Field, "", true},
          {"B11", Look::Label, "Firmware Version:"},
          {"D11:F11", Look::Field, "", true},
          {"B13", Look::Label, "Meter Serial Number:"},
          {"D13:F13", Look::Field, "", true},
          {"B15", Look::Label, "Verification Result:"},
          {"D15:F15", Look::StrongField, "", true},
          {"B17", Look::Label, "Verification Difference:"},
          {"D17:F17", Look::Field, "", true},
          {"B19", Look::Label, "Gas Temperature:"},
          {"D19:F19", Look::Field, "", true},
          {"B21", Look::Label, "Meter Tag:"},
          {"D21:H21", Look::FreeText, "", true},
          {"B23", Look::Label, "Performed By:"},
          {"D23:H23", Look::FreeText, "", true},
          {"B25", Look::Label, "Comments:"},
          {"D25:H25", Look::FreeText, "", true},
          {"B36:H36", Look::Heading, "Meter Settings"},
          {"B38", Look::Label, "Pipe Inner Diameter:"},
          {"B39", Look::Label, "Reference Temp. & Pressure:"},
          {"B40", Look::Label, "4-20 mA Range:"},
          {"B41", Look::Label, "Low Flow Cutoff:"},
          {"B42", Look::Label, "Second Verification Value:"},
          {"B43", Look::Label, "Second Verification Result:"},
          {"B44", Look::Label, "Gross Heating Value:"},
          {"B45", Look::Label, "Gas Density:"},
          // Each setting has the room of two columns; the gas rows beside them take one row each.
          {"D38:E38", Look::Field, "", true},
          {"D39:E39", Look::Field, "", true},
          {"D40:E40", Look::Field, "", true},
          {"D41:E41", Look::Field, "", true},
          {"D42:E42", Look::Field, "", true},
          {"D43:E43", Look::Field, "", true},
          {"D44:E44", Look::Field, "", true},
          {"D45:E45", Look::Field, "", true},
          {"F38", Look::Label, "Gas Select:"},
          {"H38", Look::StrongField},
          {"F39:F52", Look::Label},
          {"H39:H52", Look::Value},
          {"B48", Look::Label, "Signature:"},
          {"C48:D48", Look::Signature, "", true},
          {"B50", Look::Label, "Date:"},
          {"C50:D50", Look::Signature, "", true},
          {"B53:H53", Look::Note,
           "This certificate states the result of the meter's in-place calibration verification.", true}},
         true,
         true},
    };
    // The order here is the order of templateNames and of the files writeTemplates writes.
    return all;
}

void applyItem(SheetData& sheet, StyleTable& styles, const Item& item) {
    // The references are fixed strings of the layouts; the parsed rectangle is used without a
    // check.
    const CellRect rect = *parseReference(QString::fromLatin1(item.reference));
    const int style = styles.intern(styleOf(item.look));
    // Styles every cell of the rectangle. "F21:F39" covers 19 cells, rows 21 to 39 of column F.
    for (int row = rect.firstRow; row <= rect.lastRow; ++row)
        for (int column = rect.firstColumn; column <= rect.lastColumn; ++column)
            sheet.cells.at(row, column).style = style;
    // A merged range is recorded once. Its text, like any item's, goes into the top-left cell,
    // which a merge keeps.
    if (item.merge && (rect.rowCount() > 1 || rect.columnCount() > 1)) sheet.merges.push_back(rect);
    const QString text = QString::fromUtf8(item.text);
    // An item without text never clears a text that an earlier item put in the same cell.
    if (!text.isEmpty()) {
        Cell& first = sheet.cells.at(rect.firstRow, rect.firstColumn);
        first.kind = ValueKind::Text;
        first.text = text;
    }
}

// Exact, case-sensitive match on the file name. An unknown name gives null.
const Layout* findLayout(const QString& fileName) {
    for (const Layout& layout : layouts())
        if (fileName == QLatin1String(layout.fileName)) return &layout;
    return nullptr;
}

}  // namespace

const std::vector<TemplateName>& templateNames() {
    // Built once from the layouts and kept in their order.
    static const std::vector<TemplateName> names = [] {
        std::vector<TemplateName> list;
        for (const Layout& layout : layouts())
            list.push_back({QString::fromLatin1(layout.fileName), QString::fromLatin1(layout.sheetName)});
        return list;
    }();
    return names;
}

WorkbookSnapshot buildTemplate(const QString& fileName, const QString& worksheetPassword) {
    WorkbookSnapshot workbook;
    const Layout* layout = findLayout(fileName);
    // An unknown file name gives an empty workbook with no sheets.
    if (!layout) return workbook;
    StyleTable styles;
    SheetData sheet;
    sheet.name = QString::fromLatin1(layout->sheetName);
    for (std::size_t column = 0; column < layout->columnWidths.size(); ++column)
        sheet.columnWidths.set(int(column), int(column), layout->columnWidths[column]);
    for (const RowSpan& span : layout->rows)
        for (int row = span.first; row <= span.last; ++row) sheet.rowHeights[row - 1] = span.height;
    // Must run before the styles are read below, because applying the items is what fills the
    // style table.
    for (const Item& item : layout->items) applyItem(sheet, styles, item);
    PageSetup& page = sheet.pageSetup;
    page.paper = PaperSize::A4;
    // One page wide. A fitToHeight of 0 lets the sheet run over as many pages tall as it needs.
    page.fitToWidth = 1;
    page.fitToHeight = layout->onePage ? 1 : 0;
    page.leftMargin = page.rightMargin = 0.5;
    page.topMargin = page.bottomMargin = 0.6;
    page.centerHorizontally = true;
    if (layout->isProtected) {
        sheet.isProtected = true;
        // Only a hash of the password goes into the sheet.
        sheet.passwordHash = SheetPassword::hash(worksheetPassword);
    }
    workbook.sheets.push_back(std::move(sheet));
    // The sheet's style numbers index this list, so the two are taken from the same table.
    workbook.styles = styles.styles();
    return workbook;
}

Status writeTemplates(const QString& folder, const QString& worksheetPassword) {
    // mkpath also makes any missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("The folder %1 could not be made.").arg(folder));
    for (const TemplateName& name : templateNames()) {
        const Status written = XlsxWriter::write(buildTemplate(name.fileName, worksheetPassword),
                                                 QDir(folder).filePath(name.fileName));
        // The first failed write ends the loop and returns its status. Files written before it
        // stay in the folder.
        if (!written) return written;
    }
    // A default Status means success.
    return {};
}

}  // namespace ReportTemplates
