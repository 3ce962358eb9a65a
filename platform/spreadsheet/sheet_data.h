#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/cell_style.h"
#include "platform/spreadsheet/column_widths.h"

namespace Spreadsheet {

enum class ValueKind : std::uint8_t { Empty, Number, Text, DateTime };

// One cell. A date-time is kept as its serial number (days since 1899-12-30).
struct Cell {
    ValueKind kind = ValueKind::Empty;
    int style = 0;
    double number = 0;
    QString text;

    bool isBlank() const { return kind == ValueKind::Empty && style == 0; }
};

// A cell of a row together with its column.
struct PlacedCell {
    int column = 0;
    Cell cell;
};

// The cells of a sheet in chunks of rows that are shared between copies and
// copied only when written, so a snapshot for a save costs next to nothing
// and the sheet can go on being written while the snapshot is saved. A row
// holds only the cells written, in column order: one cell far out to the
// right costs one cell, not the whole row up to it.
class CellStore {
  public:
    static constexpr int kChunkRows = 256;

    const Cell* find(int row, int column) const;
    // Row and column within the sheet's limits (kMaxRows, kMaxColumns).
    Cell& at(int row, int column);

    int rowCount() const { return rowCount_; }        // last used row + 1
    int columnCount() const { return columnCount_; }  // last used column + 1
    // The cells written in a row, by rising column; empty when none.
    const std::vector<PlacedCell>& row(int row) const;
    // Puts the cells in place of those of a row; they must be by rising
    // column, within the sheet's limits.
    void replaceRow(int row, std::vector<PlacedCell> cells);

  private:
    using Row = std::vector<PlacedCell>;
    struct Chunk {
        std::vector<Row> rows;
    };
    // The row, in a chunk of this store's own.
    Row& writableRow(int row);

    std::vector<std::shared_ptr<Chunk>> chunks_;
    int rowCount_ = 0;
    int columnCount_ = 0;
};

enum class PaperSize : std::uint8_t { Letter = 1, A4 = 9 };

struct PageSetup {
    PaperSize paper = PaperSize::A4;
    bool landscape = false;
    int fitToWidth = 0;       // pages across; 0: print at 100 %
    int fitToHeight = 0;      // pages down; 0: as many as needed
    double leftMargin = 0.7;  // inches
    double rightMargin = 0.7;
    double topMargin = 0.75;
    double bottomMargin = 0.75;
    bool centerHorizontally = false;
    bool operator==(const PageSetup&) const = default;
};

inline constexpr double kDefaultColumnWidth = 8.43;  // characters
inline constexpr double kDefaultRowHeight = 15.0;    // points

struct SheetData {
    QString name;
    CellStore cells;
    ColumnWidths columnWidths;
    std::map<int, double> rowHeights;  // row -> points
    std::vector<CellRect> merges;
    PageSetup pageSetup;
    bool isProtected = false;
    std::uint16_t passwordHash = 0;  // 0: protected without a password

    double columnWidth(int column) const;
    double rowHeight(int row) const;
};

// What a save or an export works on: a copy of the workbook's sheets and
// styles that the GUI thread will not touch again.
struct WorkbookSnapshot {
    std::vector<SheetData> sheets;
    std::vector<CellStyle> styles;
    int activeSheet = 0;
};

}  // namespace Spreadsheet
