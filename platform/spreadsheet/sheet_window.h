#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QWidget>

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
    void updateTitle();

    QTableView* view_;
    SheetTableModel* model_;
    QPushButton* saveAs_;
    QPushButton* exportPdf_;
    WorkbookPtr book_;
    bool released_ = false;
    QTimer refresh_;
    QPersistentModelIndex lastWritten_;
};

}  // namespace Spreadsheet
