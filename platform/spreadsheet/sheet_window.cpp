#include "platform/spreadsheet/sheet_window.h"

#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/prompts.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

namespace Spreadsheet {
namespace {

constexpr int RefreshMs = 200;
constexpr double PointsPerInch = 72;

// At most this much of the view counts as shown: columns or rows too narrow
// to see (a width of 0) would otherwise bring a whole sheet into view.
constexpr int kMaxShownRows = 100;
constexpr int kMaxShownColumns = 50;

// Where a template holds its labels and a report's printout begins: its
// texts are fitted whether they are in view or not, so that they are whole
// when the user scrolls there and beside the printout.
constexpr CellRect kPrintedPart{0, 0, 99, 25};  // A1:Z100

// Section sizes set one after the other: a header that is not painting sets
// each without laying out all its sections again.
class HeaderUpdatesHeld {
  public:
    explicit HeaderUpdatesHeld(QHeaderView* header) : header_(header), held_(header->updatesEnabled()) {
        if (held_) header_->setUpdatesEnabled(false);
    }
    ~HeaderUpdatesHeld() {
        if (held_) header_->setUpdatesEnabled(true);
    }
    HeaderUpdatesHeld(const HeaderUpdatesHeld&) = delete;
    HeaderUpdatesHeld& operator=(const HeaderUpdatesHeld&) = delete;

  private:
    QHeaderView* header_;
    bool held_;
};

// The pixels from the start of the first section to the end of the last. A
// long run of sections is taken from their positions, which the header may
// have to lay out again first.
int sectionsLength(const QHeaderView* header, int first, int last) {
    constexpr int kSummed = 64;
    if (last - first >= kSummed)
        return header->sectionPosition(last) + header->sectionSize(last) - header->sectionPosition(first);
    int length = 0;
    for (int section = first; section <= last; ++section) length += header->sectionSize(section);
    return length;
}

}  // namespace

SheetWindow::SheetWindow(QWidget* parent)
    : QWidget(parent),
      view_(new QTableView(this)),
      model_(new SheetTableModel(this)),
      saveAs_(new QPushButton(QStringLiteral("Save As..."), this)),
      exportPdf_(new QPushButton(QStringLiteral("Export as PDF..."), this)),
      widths_(*view_) {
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
    view_->verticalHeader()->setDefaultSectionSize(sheetRowHeight(-1));
    view_->viewport()->installEventFilter(this);
    connect(model_, &SheetTableModel::columnWidthsChanged, this, [this] {
        applyColumnWidths();
        // A narrower column may no longer hold a text in view.
        fitted_ = CellRect{0, 0, -1, -1};
        fitShownCells();
    });
    connect(model_, &SheetTableModel::modelReset, this, &SheetWindow::sheetReset);
    connect(model_, &SheetTableModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                fitCells(CellRect{first.row(), first.column(), last.row(), last.column()});
            });
    connect(model_, &SheetTableModel::rowsInserted, this, &SheetWindow::fitShownCells);
    connect(model_, &SheetTableModel::columnsInserted, this, &SheetWindow::fitShownCells);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SheetWindow::fitShownCells);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &SheetWindow::fitShownCells);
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

bool SheetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Resize) fitShownCells();
    return QWidget::eventFilter(watched, event);
}

void SheetWindow::sheetReset() {
    // The view keeps its sections' sizes over a reset: those of the last sheet go.
    {
        const HeaderUpdatesHeld columns(view_->horizontalHeader()), rows(view_->verticalHeader());
        for (const int column : sizedColumns_)
            if (column < model_->columnCount()) view_->setColumnWidth(column, defaultColumnWidth_);
        for (const int row : sizedRows_)
            if (row < model_->rowCount()) view_->setRowHeight(row, sheetRowHeight(-1));
    }
    view_->clearSpans();
    widths_.clear();
    textWidths_.clear();
    textHeights_.clear();
    sizedColumns_.clear();
    sizedRows_.clear();
    fitted_ = CellRect{0, 0, -1, -1};
    const WorksheetPtr& sheet = model_->sheet();
    merges_ = sheet ? MergeIndex(sheet->data().merges) : MergeIndex();
    applyColumnWidths();
    fitCells(kPrintedPart);
    fitShownCells();
}

int SheetWindow::sheetColumnWidth(int column) const {
    return int(std::lround(model_->sheet()->columnWidth(column + 1) * digitWidth_ + 5));
}

int SheetWindow::sheetRowHeight(int row) const {
    const WorksheetPtr& sheet = model_->sheet();
    const double points = sheet && row >= 0 ? sheet->data().rowHeight(row) : kDefaultRowHeight;
    return int(std::lround(points * view_->logicalDpiY() / PointsPerInch));
}

int& SheetWindow::textWidth(int column) {
    if (column >= int(textWidths_.size())) textWidths_.resize(std::size_t(column) + 1, 0);
    return textWidths_[std::size_t(column)];
}

void SheetWindow::sizeColumn(int column) {
    // The sheet's width, widened where a text needs more: the printout runs
    // such a text on over its empty neighbours, a view cannot.
    const int width = std::max(sheetColumnWidth(column), textWidth(column));
    if (width == defaultColumnWidth_)
        sizedColumns_.erase(column);
    else
        sizedColumns_.insert(column);
    view_->setColumnWidth(column, width);
}

void SheetWindow::sizeRow(int row) {
    int height = sheetRowHeight(row);
    if (const auto text = textHeights_.find(row); text != textHeights_.end())
        height = std::max(height, text->second);
    if (height == sheetRowHeight(-1))
        sizedRows_.erase(row);
    else
        sizedRows_.insert(row);
    view_->setRowHeight(row, height);
}

void SheetWindow::applyColumnWidths() {
    const WorksheetPtr& sheet = model_->sheet();
    if (!sheet) return;
    QHeaderView* header = view_->horizontalHeader();
    const HeaderUpdatesHeld held(header);
    digitWidth_ = QFontMetrics(view_->font()).horizontalAdvance(QLatin1Char('0'));
    const int defaultWidth = int(std::lround(kDefaultColumnWidth * digitWidth_ + 5));
    if (defaultWidth != requestedColumnWidth_) {
        // This sets every column to the default: those of their own follow.
        requestedColumnWidth_ = defaultWidth;
        header->setDefaultSectionSize(defaultWidth);
        defaultColumnWidth_ = header->defaultSectionSize();
    }
    // Columns at the default width stay alone: a sheet of 16,384 columns
    // costs as little as one of twelve.
    std::vector<int> columns(sizedColumns_.begin(), sizedColumns_.end());
    const int lastColumn = model_->columnCount() - 1;
    for (const auto& [first, run] : sheet->data().columnWidths.runs())
        for (int column = first; column <= std::min(run.last, lastColumn); ++column)
            columns.push_back(column);
    for (std::size_t column = 0; column < textWidths_.size(); ++column)
        if (textWidths_[column] > 0) columns.push_back(int(column));
    for (const int column : columns)
        if (column <= lastColumn) sizeColumn(column);
}

CellRect SheetWindow::clipped(const CellRect& area) const {
    return CellRect{std::max(0, area.firstRow), std::max(0, area.firstColumn),
                    std::min(area.lastRow, model_->rowCount() - 1),
                    std::min(area.lastColumn, model_->columnCount() - 1)};
}

CellRect SheetWindow::shownCells() const {
    const QRect room = view_->viewport()->rect();
    const int firstRow = view_->rowAt(0), firstColumn = view_->columnAt(0);
    if (room.isEmpty() || firstRow < 0 || firstColumn < 0) return CellRect{0, 0, -1, -1};
    int lastRow = view_->rowAt(room.height() - 1), lastColumn = view_->columnAt(room.width() - 1);
    if (lastRow < 0) lastRow = model_->rowCount() - 1;
    if (lastColumn < 0) lastColumn = model_->columnCount() - 1;
    return CellRect{firstRow, firstColumn, std::min(lastRow, firstRow + kMaxShownRows - 1),
                    std::min(lastColumn, firstColumn + kMaxShownColumns - 1)};
}

void SheetWindow::fitShownCells() {
    if (fitting_ || !model_->sheet()) return;
    fitting_ = true;
    // Wider columns show fewer of them, rows of the sheet's own heights more
    // or fewer rows: a few rounds settle what is in view.
    for (int round = 0; round < 4; ++round) {
        const CellRect shown = shownCells();
        if (shown.lastRow < shown.firstRow || shown.lastColumn < shown.firstColumn) break;
        if (fitted_.contains(shown.firstRow, shown.firstColumn) &&
            fitted_.contains(shown.lastRow, shown.lastColumn))
            break;
        fitCells(shown);
        fitted_ = shown;
    }
    fitting_ = false;
}

void SheetWindow::showMerge(const CellRect& merge) {
    // The view holds the part of the area that lies within its rows and columns.
    const CellRect part = clipped(merge);
    const int rows = part.rowCount(), columns = part.columnCount();
    if (rows <= 0 || columns <= 0 || rows * qint64(columns) <= 1) return;
    if (view_->rowSpan(merge.firstRow, merge.firstColumn) != rows ||
        view_->columnSpan(merge.firstRow, merge.firstColumn) != columns)
        view_->setSpan(merge.firstRow, merge.firstColumn, rows, columns);
}

void SheetWindow::fitCells(const CellRect& requested) {
    const WorksheetPtr& sheet = model_->sheet();
    if (!sheet) return;
    const CellRect area = clipped(requested);
    if (area.lastRow < area.firstRow || area.lastColumn < area.firstColumn) return;
    const HeaderUpdatesHeld columns(view_->horizontalHeader()), rows(view_->verticalHeader());
    // A merged area shows its text across the area, as the printout does;
    // the other cells under it do not show.
    const std::vector<const CellRect*> merges = merges_.overlapping(area);
    for (const CellRect* merge : merges) {
        showMerge(*merge);
        fitText(merge->firstRow, merge->firstColumn, merge);
    }
    const auto underMerge = [&merges](int row, int column) {
        return std::any_of(merges.begin(), merges.end(),
                           [&](const CellRect* m) { return m->contains(row, column); });
    };
    const CellStore& cells = sheet->data().cells;
    for (int row = area.firstRow; row <= area.lastRow; ++row) {
        const std::vector<PlacedCell>& placed = cells.row(row);
        auto cell = std::lower_bound(placed.begin(), placed.end(), area.firstColumn,
                                     [](const PlacedCell& p, int column) { return p.column < column; });
        for (; cell != placed.end() && cell->column <= area.lastColumn; ++cell)
            if (merges.empty() || !underMerge(row, cell->column)) fitText(row, cell->column, nullptr);
        sizeRow(row);
    }
}

void SheetWindow::fitText(int row, int column, const CellRect* merge) {
    const Cell* cell = model_->sheet()->data().cells.find(row, column);
    if (!cell) return;
    const QModelIndex index = model_->index(row, column);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty()) return;
    const int font = cell->style;
    if (!widths_.knowsFont(font))
        widths_.addFont(font, index.data(Qt::FontRole).value<QFont>().resolve(view_->font()));
    const CellRect part = merge ? clipped(*merge) : CellRect{row, column, row, column};
    const int lastColumn = part.lastColumn, lastRow = part.lastRow;
    const int room = sectionsLength(view_->horizontalHeader(), part.firstColumn, lastColumn);
    // What the text lacks goes to the area's last column and row.
    if (const int width = widths_.widthBeyond(font, text, room); width > room) {
        textWidth(lastColumn) =
            std::max(textWidth(lastColumn), view_->columnWidth(lastColumn) + width - room);
        sizeColumn(lastColumn);
    }
    const int height = widths_.height(font, text);
    const int rowsRoom = sectionsLength(view_->verticalHeader(), part.firstRow, lastRow);
    if (height > rowsRoom) {
        int& needed = textHeights_[lastRow];
        needed = std::max(needed, view_->rowHeight(lastRow) + height - rowsRoom);
        sizeRow(lastRow);
    }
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
