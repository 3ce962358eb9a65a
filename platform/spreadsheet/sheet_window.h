#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QWidget>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/cell_text_width.h"
#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/merge_index.h"
#include "platform/spreadsheet/value.h"

class QPushButton;
class QTableView;

namespace Spreadsheet {

class SheetTableModel;

// The window in which a visible application shows its active sheet.
//
// Its texts show whole: a column or row is widened where a text it shows
// needs more room, a merged area's last column and row where its text does.
// The work is bounded by what the window shows, not by what the sheet holds:
// the cells measured are those in view, those written while the window is
// open and those of the top left part where templates keep their labels,
// each text once for each font, and only the columns whose width is not the
// default are set one by one.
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

    // For the tests of the bound: the texts measured in full since the
    // window opened, and the columns set to a width of their own.
    int textsMeasured() const { return widths_.textsMeasured(); }
    int columnsSized() const { return int(sizedColumns_.size()); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sheetReset();
    void applyColumnWidths();
    void fitShownCells();
    // Widens what the stored cells of `area` need, merged areas that reach into it included.
    void fitCells(const CellRect& area);
    void fitText(int row, int column, const CellRect* merge);
    void showMerge(const CellRect& merge);
    CellRect shownCells() const;
    CellRect clipped(const CellRect& area) const;

    int sheetColumnWidth(int column) const;
    int sheetRowHeight(int row) const;
    void sizeColumn(int column);
    void sizeRow(int row);
    int& textWidth(int column);
    void updateTitle();

    QTableView* view_;
    SheetTableModel* model_;
    QPushButton* saveAs_;
    QPushButton* exportPdf_;
    WorkbookPtr book_;
    bool released_ = false;
    QTimer refresh_;
    QPersistentModelIndex lastWritten_;

    CellTextWidths widths_;
    MergeIndex merges_;
    double digitWidth_ = 0;
    int requestedColumnWidth_ = 0;
    int defaultColumnWidth_ = 0;  // as the header took it
    // What the texts measured need, in pixels: by column, and by row.
    std::vector<int> textWidths_;
    std::unordered_map<int, int> textHeights_;
    std::set<int> sizedColumns_;  // the columns not at the default width
    std::set<int> sizedRows_;     // the rows not at the default height
    CellRect fitted_{0, 0, -1, -1};
    bool fitting_ = false;
};

}  // namespace Spreadsheet
