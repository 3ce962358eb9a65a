#pragma once

#include <cstddef>
#include <vector>

#include "platform/spreadsheet/cell_reference.h"

namespace Spreadsheet {

// The merged areas of a sheet, found by the rows they reach without going
// through every area: the areas in order of their first rows, in blocks that
// each know the lowest row any of their areas reaches. A look-up costs a step
// a block and one for each area of a block that reaches the rows asked for.
// The areas must stay in place while the index is used.
class MergeIndex {
  public:
    MergeIndex() = default;
    explicit MergeIndex(const std::vector<CellRect>& merges);

    // The areas that overlap `area`, each once, in no particular order.
    std::vector<const CellRect*> overlapping(const CellRect& area) const;
    // The area that holds the cell, or nullptr.
    const CellRect* at(int row, int column) const;

  private:
    static constexpr std::size_t kBlock = 64;

    std::vector<const CellRect*> byTop_;
    std::vector<int> blockBottom_;  // by block of byTop_: the last row that its areas reach
};

}  // namespace Spreadsheet
