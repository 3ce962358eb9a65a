#include "platform/spreadsheet/sheet_window.h"

#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "platform/prompts.h"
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
    for (int column = 0; column < model_->columnCount(); ++column)
        view_->setColumnWidth(column, int(std::lround(sheet->columnWidth(column + 1) * digit + 5)));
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
