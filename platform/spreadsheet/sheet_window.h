#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/spreadsheet/value.h"

class QPushButton;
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

    // What the user can do with the workbook in the window: save it under a
    // name of their choice, and export the sheet's used cells as a PDF.
    void saveWorkbookAs();
    void exportSheetAsPdf();
    QPushButton* saveAsButton() const { return saveAs_; }
    QPushButton* exportPdfButton() const { return exportPdf_; }

  private:
    void applyColumnWidths();
    // Widens the columns of the cells from `first` to `last` where the text
    // of one would not show whole; measureSheet does it for every used cell.
    void fitCells(int firstRow, int firstColumn, int lastRow, int lastColumn);
    void measureSheet();
    int neededWidth(const QModelIndex& index) const;
    void updateTitle();

    QTableView* view_;
    SheetTableModel* model_;
    QPushButton* saveAs_;
    QPushButton* exportPdf_;
    WorkbookPtr book_;
    bool released_ = false;
    QTimer refresh_;
    QPersistentModelIndex lastWritten_;
    // For each column, the width in pixels that its widest text needs.
    std::vector<int> textWidths_;
};

}  // namespace Spreadsheet
