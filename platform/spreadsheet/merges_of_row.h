#pragma once

#include <cstddef>
#include <vector>

#include "platform/spreadsheet/cell_reference.h"

namespace Spreadsheet {

// The merged areas over the cells of one row of a range at a time, the rows
// taken from the top: the areas that reach the row are looked up by column,
// so that a cell's lookup does not go through every area of the sheet. Where
// areas overlap, the first in the sheet's list holds the cell.
class MergesOfRow {
  public:
    MergesOfRow(const std::vector<CellRect>& merges, const CellRect& range);

    // Rows must come in rising order.
    void moveTo(int row);

    // The area over the cell of the current row, or nullptr.
    const CellRect* at(int column) const {
        if (column < range_.firstColumn || column > range_.lastColumn) return nullptr;
        return byColumn_[std::size_t(column - range_.firstColumn)];
    }

  private:
    CellRect range_;
    std::vector<const CellRect*> inRange_;  // by first row
    std::size_t next_ = 0;                  // the first of inRange_ not yet reached
    std::vector<const CellRect*> reaching_;
    std::vector<const CellRect*> byColumn_;
};

}  // namespace Spreadsheet
