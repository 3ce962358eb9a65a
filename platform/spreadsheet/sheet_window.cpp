#include "platform/spreadsheet/sheet_window.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/workbook.h"

namespace Spreadsheet {

SheetWindow::SheetWindow(QWidget* parent)
    : QWidget(parent), view_(new QTableView(this)), model_(new SheetTableModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->setDefaultSectionSize(20);
    connect(model_, &SheetTableModel::columnWidthsChanged, this, &SheetWindow::applyColumnWidths);
    connect(model_, &SheetTableModel::cellWritten, view_,
            [this](const QModelIndex& index) { view_->scrollTo(index); });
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
    for (int column = 0; column < model_->columnCount(); ++column)
        view_->setColumnWidth(column, int(std::lround(sheet->columnWidth(column + 1) * digit + 5)));
}

}  // namespace Spreadsheet
