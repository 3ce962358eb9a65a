/*
 * Builds and fills the hidden spreadsheet that a logging run records into. create opens an
 * invisible application with a new workbook, writes the header row and sets the column widths.
 * writeRow appends one sample per row, and startBlock opens a new block with its own header two
 * rows further down. Each write raises a revision count, and save records which revision reached
 * the disk, so callers can tell whether unsaved rows remain. quit closes the application and drops
 * the book and sheet, after which save fails.
 */
#include "logger/log_workbook.h"

#include <QFileInfo>

#include "logger/log_texts.h"
#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/range.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"

using namespace Spreadsheet;

namespace {

constexpr double TimeStampWidth = 18;
constexpr double ValueWidth = 11;
constexpr int LastValueWidthColumn = 6;  // columns B to F

// When positive, create starts the data at this row instead of the one after the header.
int firstDataRowForTesting = 0;

void centred(Range cell) { (void)cell.setHorizontalAlignment(HorizontalAlignment::Center); }

}  // namespace

Result<std::shared_ptr<LogWorkbook>> LogWorkbook::create(const QStringList& names) {
    std::shared_ptr<LogWorkbook> log(new LogWorkbook);
    log->application_ = std::make_unique<Application>();
    log->application_->setVisible(false);
    Result<WorkbookPtr> book = log->application_->workbooks().add();
    if (!book) return book.status();
    log->book_ = *book;
    log->sheet_ = log->book_->activeSheet();
    if (!log->sheet_) return Status::failure(QStringLiteral("The new workbook has no sheet."));
    log->writeHeader(FirstHeaderRow, names);
    if (firstDataRowForTesting > 0) log->nextRow_ = firstDataRowForTesting;
    (void)log->sheet_->cells(1, 1).setColumnWidth(TimeStampWidth);
    for (int column = 2; column <= LastValueWidthColumn; ++column)
        (void)log->sheet_->cells(1, column).setColumnWidth(ValueWidth);
    return log;
}

LogWorkbook::~LogWorkbook() { quit(); }

void LogWorkbook::setFirstDataRowForTesting(int row) { firstDataRowForTesting = row; }

// kMaxRows is the last usable row, so a row fits as long as nextRow_ has not passed it.
bool LogWorkbook::hasRoomForRow() const { return nextRow_ <= kMaxRows; }

// A block needs two more rows than nextRow_: one stays blank and one takes the header, so its
// first data row must still be within kMaxRows.
bool LogWorkbook::hasRoomForBlock() const { return nextRow_ + 2 <= kMaxRows; }

void LogWorkbook::writeHeader(int row, const QStringList& names) {
    QStringList texts{QStringLiteral("Time Stamp"), QStringLiteral("Time (sec)")};
    texts += names;
    for (int i = 0; i < texts.size(); ++i) {
        Range cell = sheet_->cells(row, i + 1);
        (void)cell.setValue(texts[i]);
        centred(cell);
    }
    ++revision_;
}

// With nextRow_ at 10, row 10 stays blank, the header goes into row 11 and the next data row is
// 12.
void LogWorkbook::startBlock(const QStringList& names) {
    nextRow_ += 2;
    writeHeader(nextRow_ - 1, names);
}

void LogWorkbook::writeRow(const QDateTime& time, double elapsedSeconds,
                           std::span<const std::optional<double>> values) {
    Range stamp = sheet_->cells(nextRow_, 1);
    (void)stamp.setNumberFormat(LogRecorder::CellDateFormat);
    centred(stamp);
    (void)stamp.setValue(time);
    Range elapsed = sheet_->cells(nextRow_, 2);
    (void)elapsed.setValue(elapsedSeconds);
    centred(elapsed);
    for (std::size_t i = 0; i < values.size(); ++i) {
        Range cell = sheet_->cells(nextRow_, int(i) + 3);
        // A value not read yet leaves its cell empty, but the cell is still centred.
        if (values[i]) (void)cell.setValue(*values[i]);
        centred(cell);
    }
    ++nextRow_;
    ++revision_;
}

QString LogWorkbook::savedPath() const { return book_ ? book_->fullName() : QString(); }

Status LogWorkbook::save(const QString& path) {
    if (!book_) return Status::failure(QStringLiteral("The workbook has been closed."));
    // The revision is taken before saving, so rows written while the save waits still count as
    // unsaved.
    const long long revision = revision_;
    const WorkbookPtr book = book_;  // the wait below lets other handlers run
    const QString target = QFileInfo(path).absoluteFilePath();
    // Saving to the book's current full path uses save, and any other path uses saveAs.
    Status saved = book->fullName() == target ? book->save() : book->saveAs(target);
    // max keeps an earlier save that finishes late from lowering the mark that a later save has
    // already set.
    if (saved) savedRevision_ = std::max(savedRevision_, revision);
    return saved;
}

void LogWorkbook::quit() {
    // The hasQuit guard lets quit run twice, as when the destructor follows an explicit call.
    if (application_ && !application_->hasQuit()) application_->quit();
    book_.reset();
    sheet_.reset();
}
