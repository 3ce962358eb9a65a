#include "platform/spreadsheet/sheet_window.h"

#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/cell_text_width.h"
#include "platform/prompts.h"
#include "platform/spreadsheet/merges_of_row.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

namespace Spreadsheet {
namespace {

constexpr int RefreshMs = 200;

}  // namespace

SheetWindow::SheetWindow(QWidget* parent)
    : QWidget(parent),
      view_(new QTableView(this)),
      model_(new SheetTableModel(this)),
      saveAs_(new QPushButton(QStringLiteral("Save As..."), this)),
      exportPdf_(new QPushButton(QStringLiteral("Export as PDF..."), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    tools->addWidget(saveAs_);
    tools->addWidget(exportPdf_);
    tools->addStretch();
    layout->addLayout(tools);
    layout->addWidget(view_);
    connect(saveAs_, &QPushButton::clicked, this, &SheetWindow::saveWorkbookAs);
    connect(exportPdf_, &QPushButton::clicked, this, &SheetWindow::exportSheetAsPdf);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->setDefaultSectionSize(20);
    connect(model_, &SheetTableModel::columnWidthsChanged, this, &SheetWindow::applyColumnWidths);
    connect(model_, &SheetTableModel::modelReset, this, &SheetWindow::measureSheet);
    connect(model_, &SheetTableModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                fitCells(first.row(), first.column(), last.row(), last.column());
            });
    // A run writes cells far faster than a person reads them: the view follows
    // at most a few times a second instead of redrawing for every cell.
    refresh_.setSingleShot(true);
    refresh_.setInterval(RefreshMs);
    connect(model_, &SheetTableModel::cellWritten, this, [this](const QModelIndex& index) {
        lastWritten_ = index;
        if (refresh_.isActive()) return;
        view_->setUpdatesEnabled(false);
        refresh_.start();
    });
    connect(&refresh_, &QTimer::timeout, this, [this] {
        view_->setUpdatesEnabled(true);
        if (lastWritten_.isValid()) view_->scrollTo(lastWritten_);
    });
    resize(900, 650);
}

void SheetWindow::showSheet(WorkbookPtr book, WorksheetPtr sheet) {
    book_ = book;
    model_->setSheet(std::move(book), std::move(sheet));
    updateTitle();
}

void SheetWindow::updateTitle() {
    const WorksheetPtr& sheet = model_->sheet();
    setWindowTitle(book_ && sheet ? book_->name() + QStringLiteral(" - ") + sheet->name() : QString());
}

void SheetWindow::applyColumnWidths() {
    const WorksheetPtr& sheet = model_->sheet();
    if (!sheet) return;
    const double digit = QFontMetrics(view_->font()).horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < model_->columnCount(); ++column) {
        // The sheet's width, widened where a text needs more: the printout
        // runs such a text on over its empty neighbours, a view cannot.
        int width = int(std::lround(sheet->columnWidth(column + 1) * digit + 5));
        if (column < int(textWidths_.size()) && width > 0)
            width = std::max(width, textWidths_[std::size_t(column)]);
        view_->setColumnWidth(column, width);
    }
    // A merged area shows its text across the area, as the printout does.
    view_->clearSpans();
    for (const CellRect& merge : sheet->data().merges) {
        const int rows = std::min(merge.lastRow, model_->rowCount() - 1) - merge.firstRow + 1;
        const int columns = std::min(merge.lastColumn, model_->columnCount() - 1) - merge.firstColumn + 1;
        if (rows > 0 && columns > 0 && rows * columns > 1)
            view_->setSpan(merge.firstRow, merge.firstColumn, rows, columns);
    }
}

int SheetWindow::neededWidth(const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return 0;
    const QVariant font = index.data(Qt::FontRole);
    return cellTextWidth(*view_, QFontMetrics(font.isValid() ? font.value<QFont>() : view_->font()), text);
}

void SheetWindow::fitCells(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    const WorksheetPtr& sheet = model_->sheet();
    if (!sheet) return;
    if (lastColumn >= int(textWidths_.size())) textWidths_.resize(std::size_t(lastColumn) + 1, 0);
    // A merged area's text has the area's room: its columns stay as they are.
    MergesOfRow merges(sheet->data().merges, {firstRow, firstColumn, lastRow, lastColumn});
    bool wider = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        merges.moveTo(row);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (merges.at(column)) continue;
            const int needed = neededWidth(model_->index(row, column));
            if (needed <= textWidths_[std::size_t(column)]) continue;
            textWidths_[std::size_t(column)] = needed;
            wider = true;
        }
    }
    if (wider) applyColumnWidths();
}

void SheetWindow::measureSheet() {
    textWidths_.assign(std::size_t(model_->columnCount()), 0);
    const WorksheetPtr& sheet = model_->sheet();
    if (!sheet) return;
    const CellStore& cells = sheet->data().cells;
    MergesOfRow merges(sheet->data().merges,
                       {0, 0, std::max(0, cells.rowCount() - 1), std::max(0, cells.columnCount() - 1)});
    for (int row = 0; row < cells.rowCount(); ++row) {
        merges.moveTo(row);
        for (const PlacedCell& placed : cells.row(row)) {
            const int column = placed.column;
            if (merges.at(column)) continue;
            if (column >= int(textWidths_.size())) textWidths_.resize(std::size_t(column) + 1, 0);
            textWidths_[std::size_t(column)] =
                std::max(textWidths_[std::size_t(column)], neededWidth(model_->index(row, column)));
        }
    }
    applyColumnWidths();
}

void SheetWindow::saveWorkbookAs() {
    if (!book_) return;
    const QString path = Prompts::saveFile(QStringLiteral("Save Workbook As"), QDir::homePath(),
                                           QStringLiteral("Workbooks (*.xlsx *.xls)"));
    if (path.isEmpty()) return;
    if (Status saved = book_->saveAs(path); !saved) Prompts::message(saved.error());
    updateTitle();
}

void SheetWindow::exportSheetAsPdf() {
    const WorksheetPtr& sheet = model_->sheet();
    if (!sheet) return;
    const QString path = Prompts::saveFile(QStringLiteral("Export as PDF"), QDir::homePath(),
                                           QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) return;
    const CellStore& cells = sheet->data().cells;
    const CellRect used{0, 0, std::max(0, cells.rowCount() - 1), std::max(0, cells.columnCount() - 1)};
    if (Status exported = sheet->range(rectName(used)).exportAsPdf(path, true); !exported)
        Prompts::message(exported.error());
}

}  // namespace Spreadsheet
