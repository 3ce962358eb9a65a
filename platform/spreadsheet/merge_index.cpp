/*
 * Sorts pointers to the sheet's merged areas by first row, stably so that equal first rows keep
 * the sheet's order, and records for each block of 64 the lowest row its areas reach. overlapping
 * binary-searches past the areas that start below the rows asked for, skips blocks that end above
 * them, and tests the rest one by one. at asks the same question for a one-cell area.
 */
#include "platform/spreadsheet/merge_index.h"

#include <algorithm>

namespace Spreadsheet {

MergeIndex::MergeIndex(const std::vector<CellRect>& merges) {
    byTop_.reserve(merges.size());
    for (const CellRect& merge : merges) byTop_.push_back(&merge);
    std::stable_sort(byTop_.begin(), byTop_.end(),
                     [](const CellRect* a, const CellRect* b) { return a->firstRow < b->firstRow; });
    blockBottom_.assign((byTop_.size() + kBlock - 1) / kBlock, -1);
    for (std::size_t i = 0; i < byTop_.size(); ++i)
        blockBottom_[i / kBlock] = std::max(blockBottom_[i / kBlock], byTop_[i]->lastRow);
}

std::vector<const CellRect*> MergeIndex::overlapping(const CellRect& area) const {
    std::vector<const CellRect*> found;
    // Areas from this one on start below the rows asked for.
    const auto end = std::upper_bound(byTop_.begin(), byTop_.end(), area.lastRow,
                                      [](int row, const CellRect* m) { return row < m->firstRow; });
    const std::size_t count = std::size_t(end - byTop_.begin());
    for (std::size_t block = 0; block * kBlock < count; ++block) {
        // Every area of this block ends above the rows asked for.
        if (blockBottom_[block] < area.firstRow) continue;
        for (std::size_t i = block * kBlock; i < std::min(count, (block + 1) * kBlock); ++i) {
            const CellRect* m = byTop_[i];
            if (m->lastRow >= area.firstRow && m->lastColumn >= area.firstColumn &&
                m->firstColumn <= area.lastColumn)
                found.push_back(m);
        }
    }
    return found;
}

const CellRect* MergeIndex::at(int row, int column) const {
    // All the pointers point into the one vector, so the lowest address is the area that comes
    // first in the sheet's list.
    const std::vector<const CellRect*> found = overlapping(CellRect{row, column, row, column});
    // Where areas overlap, the first in the sheet's list holds the cell.
    return found.empty() ? nullptr : *std::min_element(found.begin(), found.end());
}

}  // namespace Spreadsheet
