#pragma once

#include <QString>

#include "platform/spreadsheet/result.h"

namespace Spreadsheet {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
// As spreadsheet programs hold them: the characters of a cell's text, and of
// a number format's code.
inline constexpr int kMaxCellText = 32767;
inline constexpr int kMaxFormatCodeLength = 255;
// A cell shows, on screen and in print, at most this many characters of its
// text, as spreadsheet programs do: laying out more costs time and shows
// nothing more. The cell keeps the whole text.
inline constexpr int kMaxShownText = 1024;

// A rectangle of cells, rows and columns counted from 0. A reference such as
// "B:F" names whole columns; it then covers every row.
struct CellRect {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool wholeColumns = false;

    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastColumn - firstColumn + 1; }
    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const CellRect&) const = default;
};

// "A1", "$B$7", "A1:I39" or "B:F" (letters are case-insensitive).
Result<CellRect> parseReference(const QString& reference);
// The cell of a reference such as "B7" or "$B$7", without the cost of an
// error text: what the reader looks up for every cell of a file. False when
// the text is not of that form (parseReference may still take it).
bool parseCellName(QStringView reference, int& row, int& column);

// A cell given by row and column numbers counted from 1, as callers count them.
Result<CellRect> cellAt(int row, int column);

QString columnName(int column);         // 0 -> "A", 26 -> "AA"
QString cellName(int row, int column);  // (0, 0) -> "A1"
QString rectName(const CellRect& rect);

}  // namespace Spreadsheet
