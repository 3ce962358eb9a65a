#pragma once

#include <QAbstractTableModel>

#include "platform/spreadsheet/value.h"
#include "platform/spreadsheet/worksheet.h"

namespace Spreadsheet {

// A worksheet as a table for a view: the texts as the sheet shows them, with
// their fonts and alignment. It follows the sheet's changes.
class SheetTableModel : public QAbstractTableModel, public SheetObserver {
    Q_OBJECT

  public:
    explicit SheetTableModel(QObject* parent = nullptr);
    ~SheetTableModel() override;

    void setSheet(WorkbookPtr book, WorksheetPtr sheet);
    const WorksheetPtr& sheet() const { return sheet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void cellsChanged(const CellRect& area) override;

  signals:
    void columnWidthsChanged();
    void cellWritten(const QModelIndex& index);

  private:
    void grow(int rows, int columns);

    WorkbookPtr book_;
    WorksheetPtr sheet_;
    int rows_ = 0;
    int columns_ = 0;
};

}  // namespace Spreadsheet
