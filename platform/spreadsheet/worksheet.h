#pragma once

#include <functional>
#include <vector>

#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/sheet_data.h"

namespace Spreadsheet {

// Told of every change of a sheet's cells or column widths (the sheet window).
class SheetObserver {
  public:
    virtual ~SheetObserver() = default;
    virtual void cellsChanged(const CellRect& area) = 0;
};

class Worksheet : public std::enable_shared_from_this<Worksheet> {
  public:
    Worksheet(Workbook* book, SheetData data);

    QString name() const { return data_.name; }
    // Makes the sheet its workbook's active sheet and its workbook the active one.
    Status activate();
    // A protected sheet refuses changes to its locked cells and its columns.
    Status protect(const QString& password);
    Status unprotect(const QString& password);  // a wrong password is an error
    bool isProtected() const { return data_.isProtected; }

    Range range(const QString& reference);
    Range cells(int row, int column);  // counted from 1

    // Reading, rows and columns counted from 1.
    Value value(int row, int column) const;
    QString text(int row, int column) const;
    CellStyle style(int row, int column) const;
    double columnWidth(int column) const;

    const SheetData& data() const { return data_; }
    Workbook* workbook() const { return book_; }
    const CellStyle& styleAt(int index) const;

    void addObserver(SheetObserver* observer);
    void removeObserver(SheetObserver* observer);

  private:
    friend class Range;
    friend class Workbook;

    Status checkWritable(const CellRect& area, bool cellsOnly) const;
    Status changeCells(const CellRect& area, const std::function<void(Cell&)>& change);
    Status changeStyle(const CellRect& area, const std::function<void(CellStyle&)>& change);
    Status setColumnWidth(const CellRect& area, double characters);
    void notify(const CellRect& area);

    Workbook* book_;  // nullptr once the workbook is closed
    SheetData data_;
    std::vector<SheetObserver*> observers_;
};

}  // namespace Spreadsheet
