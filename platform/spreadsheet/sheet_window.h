#pragma once

#include <QWidget>

#include "platform/spreadsheet/value.h"

class QTableView;

namespace Spreadsheet {

class SheetTableModel;

// The window in which a visible application shows its active sheet.
class SheetWindow : public QWidget {
    Q_OBJECT

  public:
    explicit SheetWindow(QWidget* parent = nullptr);

    void showSheet(WorkbookPtr book, WorksheetPtr sheet);
    // The application has gone: from now on the window is the user's to close.
    void release() { released_ = true; }
    bool isReleased() const { return released_; }

    QTableView* view() const { return view_; }
    SheetTableModel* model() const { return model_; }

  private:
    void applyColumnWidths();
    void updateTitle();

    QTableView* view_;
    SheetTableModel* model_;
    WorkbookPtr book_;
    bool released_ = false;
};

}  // namespace Spreadsheet
