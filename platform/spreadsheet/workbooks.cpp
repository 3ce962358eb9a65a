/*
 * Keeps the list of open workbooks and which of them is active, and passes each workbook's change
 * on to the application's handler. Books enter only through adopt, which open and add call, and
 * adopt gives each book a handler. A book that closes calls that handler, and the handler removes
 * it with forget, so close and shutDown only need to close every book. The handler captures this,
 * so the destructor clears it on every book still in the list.
 */
#include "platform/spreadsheet/workbooks.h"

#include <QFileInfo>

#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_reader.h"

namespace Spreadsheet {
namespace {

Result<WorkbookPtr> quitError() {
    return Result<WorkbookPtr>::failure(QStringLiteral("The spreadsheet application has quit."));
}

}  // namespace

Workbooks::Workbooks(std::function<void(Workbook*)> changed) : changed_(std::move(changed)) {}

Workbooks::~Workbooks() {
    for (const WorkbookPtr& book : books_) book->setChangeHandler({});
}

void Workbooks::adopt(const WorkbookPtr& book) {
    // A closed book leaves the list; an open book that reports a change becomes the active one.
    book->setChangeHandler([this](Workbook* changed) {
        if (!changed->isOpen()) {
            forget(changed);
        } else {
            active_ = changed;
        }
        if (changed_) changed_(changed);
    });
    books_.push_back(book);
    // A book that has just been opened or added is always the active one.
    active_ = book.get();
    if (changed_) changed_(book.get());
}

Result<WorkbookPtr> Workbooks::open(const QString& fullPath) {
    if (shutDown_) return quitError();
    const QString name = QFileInfo(fullPath).fileName();
    // Names are compared without regard to case, so "Report.xlsx" and "report.xlsx" count as the
    // same workbook.
    if (item(name).ok())
        return Result<WorkbookPtr>::failure(
            QStringLiteral("A workbook named \"%1\" is already open.").arg(name));
    Result<WorkbookSnapshot> contents = XlsxReader::read(fullPath);
    if (!contents) return contents.status();
    const WorkbookPtr book =
        Workbook::create(name, std::move(*contents), QFileInfo(fullPath).absoluteFilePath());
    adopt(book);
    return book;
}

Result<WorkbookPtr> Workbooks::add() {
    if (shutDown_) return quitError();
    WorkbookSnapshot contents;
    contents.sheets.push_back(SheetData{});
    contents.sheets.back().name = QStringLiteral("Sheet1");
    const WorkbookPtr book =
        Workbook::create(QStringLiteral("Book%1").arg(++added_), std::move(contents), {});
    adopt(book);
    return book;
}

Result<WorkbookPtr> Workbooks::item(const QString& name) const {
    for (const WorkbookPtr& book : books_)
        if (book->name().compare(name, Qt::CaseInsensitive) == 0) return book;
    return Result<WorkbookPtr>::failure(QStringLiteral("No open workbook is named \"%1\".").arg(name));
}

void Workbooks::close() {
    // Closing tells the handler, which takes the book off the list.
    const std::vector<WorkbookPtr> books = books_;
    for (const WorkbookPtr& book : books) book->close();
}

WorkbookPtr Workbooks::active() const {
    for (const WorkbookPtr& book : books_)
        if (book.get() == active_) return book;
    // When active_ names no listed book, the last book in the list stands in.
    return books_.empty() ? nullptr : books_.back();
}

void Workbooks::setActive(Workbook* book) { active_ = book; }

void Workbooks::shutDown() {
    close();
    shutDown_ = true;
}

void Workbooks::forget(Workbook* book) {
    std::erase_if(books_, [book](const WorkbookPtr& open) { return open.get() == book; });
    // When the active book is removed, the last remaining book takes over, or none when the list
    // is empty.
    if (active_ == book) active_ = books_.empty() ? nullptr : books_.back().get();
}

}  // namespace Spreadsheet
