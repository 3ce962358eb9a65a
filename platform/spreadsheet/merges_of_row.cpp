/*
 * Keeps only the areas that meet the range, sorted by first row. moveTo walks them with next_,
 * adds those the row has reached, drops those that have ended, then fills one slot per column of
 * the range for at to read. next_ only moves forward and a dropped area does not come back, which
 * is why rows must rise.
 */
#include "platform/spreadsheet/merges_of_row.h"

#include <algorithm>

namespace Spreadsheet {

MergesOfRow::MergesOfRow(const std::vector<CellRect>& merges, const CellRect& range)
    : range_(range), byColumn_(std::size_t(std::max(0, range.columnCount()))) {
    for (const CellRect& m : merges) {
        if (m.lastRow >= range.firstRow && m.firstRow <= range.lastRow && m.lastColumn >= range.firstColumn &&
            m.firstColumn <= range.lastColumn)
            inRange_.push_back(&m);
    }
    std::stable_sort(inRange_.begin(), inRange_.end(),
                     [](const CellRect* a, const CellRect* b) { return a->firstRow < b->firstRow; });
}

void MergesOfRow::moveTo(int row) {
    for (; next_ < inRange_.size() && inRange_[next_]->firstRow <= row; ++next_)
        reaching_.push_back(inRange_[next_]);
    std::erase_if(reaching_, [row](const CellRect* m) { return m->lastRow < row; });
    // In the sheet's order, so that the first area of the list wins.
    std::sort(reaching_.begin(), reaching_.end());
    std::fill(byColumn_.begin(), byColumn_.end(), nullptr);
    for (const CellRect* m : reaching_) {
        const int last = std::min(m->lastColumn, range_.lastColumn);
        for (int column = std::max(m->firstColumn, range_.firstColumn); column <= last; ++column) {
            const CellRect*& slot = byColumn_[std::size_t(column - range_.firstColumn)];
            // After the sort by address, the earliest area in the sheet's list claims the slot
            // first.
            if (!slot) slot = m;
        }
    }
}

}  // namespace Spreadsheet
