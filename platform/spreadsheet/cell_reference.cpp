/*
 * Converts between A1-style text and zero-based CellRect values. parseCorner reads one corner,
 * parseReference joins one or two corners into a rectangle ordered first to last, and the name
 * functions turn rectangles back into text. Rows and columns count from 0 inside and from 1 in
 * text and in cellAt. A whole-column range such as "B:D" spans every row; a lone column and
 * whole-row ranges are refused.
 */
#include "platform/spreadsheet/cell_reference.h"

#include <QStringList>

namespace Spreadsheet {
namespace {

struct Corner {
    int row = -1;     // -1: not given
    int column = -1;  // -1: not given
};

// Reads "[$]letters[$]digits", either part possibly missing.
bool parseCorner(QStringView text, Corner& corner) {
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'$') ++i;
    long column = 0;
    qsizetype letters = 0;
    // Only ASCII letters count, read in base 26 with A as 1: "AB" gives 1*26+2 = 28, which is
    // column index 27. The bound is checked after each letter, so a long run of letters stops
    // before the long can overflow.
    while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128) {
        column = column * 26 + (text[i].toUpper().unicode() - 'A' + 1);
        if (column > kMaxColumns) return false;
        ++i;
        ++letters;
    }
    if (i < text.size() && text[i] == u'$') ++i;
    long row = 0;
    qsizetype digits = 0;
    // Digits are read the same way: "$A$10" gives row 10, which is index 9.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        row = row * 10 + (text[i].unicode() - '0');
        if (row > kMaxRows) return false;
        ++i;
        ++digits;
    }
    // Leftover characters, such as an inner space, fail, as does a corner with neither letters nor
    // digits.
    if (i != text.size() || (letters == 0 && digits == 0)) return false;
    // Rows count from 1, so "A0" is refused.
    if (digits > 0 && row == 0) return false;
    corner.column = letters > 0 ? int(column - 1) : -1;
    corner.row = digits > 0 ? int(row - 1) : -1;
    return true;
}

}  // namespace

Result<CellRect> parseReference(const QString& reference) {
    const QString text = reference.trimmed();
    const QStringList parts = text.split(u':');
    Corner first, last;
    const auto invalid = [&] {
        return Result<CellRect>::failure(
            QStringLiteral("\"%1\" is not a valid cell reference.").arg(reference));
    };
    // More than one colon fails. An empty reference splits into one empty part, which parseCorner
    // refuses.
    if (parts.size() > 2 || !parseCorner(parts[0], first)) return invalid();
    if (parts.size() == 2) {
        if (!parseCorner(parts[1], last)) return invalid();
    } else {
        last = first;
    }
    CellRect rect;
    const bool firstIsColumn = first.row < 0 && first.column >= 0;
    const bool lastIsColumn = last.row < 0 && last.column >= 0;
    // Only two column-only corners joined by a colon make whole columns; a lone "B" or a mixed
    // "B:D5" falls through to invalid().
    if (firstIsColumn && lastIsColumn && parts.size() == 2) {
        rect.wholeColumns = true;
        rect.firstRow = 0;
        rect.lastRow = kMaxRows - 1;
    } else if (first.row >= 0 && first.column >= 0 && last.row >= 0 && last.column >= 0) {
        // Corners are ordered, so "C5:A1" gives the same rectangle as "A1:C5".
        rect.firstRow = std::min(first.row, last.row);
        rect.lastRow = std::max(first.row, last.row);
    } else {
        return invalid();
    }
    rect.firstColumn = std::min(first.column, last.column);
    rect.lastColumn = std::max(first.column, last.column);
    return rect;
}

bool parseCellName(QStringView reference, int& row, int& column) {
    Corner corner;
    if (!parseCorner(reference, corner) || corner.row < 0 || corner.column < 0) return false;
    row = corner.row;
    column = corner.column;
    return true;
}

Result<CellRect> cellAt(int row, int column) {
    // Unlike the others, cellAt takes 1-based numbers: (1, 1) gives the rectangle 0,0,0,0, which
    // is A1.
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        return Result<CellRect>::failure(
            QStringLiteral("Row %1, column %2 lies outside the worksheet.").arg(row).arg(column));
    return CellRect{row - 1, column - 1, row - 1, column - 1, false};
}

QString columnName(int column) {
    QString name;
    // Bijective base 26 with no zero digit: column 27 starts at n = 28, where (28-1)%26 = 1 gives
    // 'B', and n becomes 1, which gives 'A', so the name is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString cellName(int row, int column) { return columnName(column) + QString::number(row + 1); }

QString rectName(const CellRect& rect) {
    // Whole-column rectangles print without rows, as "B:D".
    if (rect.wholeColumns) return columnName(rect.firstColumn) + u':' + columnName(rect.lastColumn);
    if (rect.firstRow == rect.lastRow && rect.firstColumn == rect.lastColumn)
        return cellName(rect.firstRow, rect.firstColumn);
    return cellName(rect.firstRow, rect.firstColumn) + u':' + cellName(rect.lastRow, rect.lastColumn);
}

}  // namespace Spreadsheet
