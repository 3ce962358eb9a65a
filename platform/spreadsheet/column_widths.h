#pragma once

#include <map>

namespace Spreadsheet {

// The widths set on a sheet's columns, kept as runs of columns of one width:
// a width set on every column of the sheet is one entry, not 16,384.
class ColumnWidths {
  public:
    struct Run {
        int last = 0;  // the run's last column; the map's key is its first
        double width = 0;
    };

    // Columns first to last (from 0) take the width, in characters.
    void set(int first, int last, double width);
    // The width set on the column, or `otherwise` when none is.
    double at(int column, double otherwise) const;
    // The runs by rising first column; no two overlap.
    const std::map<int, Run>& runs() const { return runs_; }
    bool operator==(const ColumnWidths&) const = default;

  private:
    std::map<int, Run> runs_;
};

}  // namespace Spreadsheet
