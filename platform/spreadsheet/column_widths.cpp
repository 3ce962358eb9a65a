#include "platform/spreadsheet/column_widths.h"

#include <algorithm>

namespace Spreadsheet {

void ColumnWidths::set(int first, int last, double width) {
    if (first > last) return;
    auto run = runs_.upper_bound(first);
    if (run != runs_.begin()) {
        // A run that starts before `first` and reaches into it keeps its head.
        auto before = std::prev(run);
        if (before->second.last >= first) {
            const Run tail{before->second.last, before->second.width};
            before->second.last = first - 1;
            if (tail.last > last) runs_.emplace(last + 1, tail);
        }
    }
    // Runs that start inside the new one are covered by it; the last may keep its tail.
    while (run != runs_.end() && run->first <= last) {
        if (run->second.last > last) runs_.emplace(last + 1, run->second);
        run = runs_.erase(run);
    }
    runs_[first] = Run{last, width};
}

double ColumnWidths::at(int column, double otherwise) const {
    auto run = runs_.upper_bound(column);
    if (run == runs_.begin()) return otherwise;
    --run;
    return column <= run->second.last ? run->second.width : otherwise;
}

}  // namespace Spreadsheet
