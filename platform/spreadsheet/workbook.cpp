#include "platform/spreadsheet/workbook.h"

#include <QFileInfo>

#include "platform/spreadsheet/worker_wait.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_writer.h"

namespace Spreadsheet {

WorkbookPtr Workbook::create(const QString& name, WorkbookSnapshot contents, const QString& path) {
    WorkbookPtr book(new Workbook);
    book->name_ = name;
    book->path_ = path;
    book->styles_ = StyleTable(contents.styles);
    for (SheetData& data : contents.sheets)
        book->sheets_.push_back(std::make_shared<Worksheet>(book.get(), std::move(data)));
    book->active_ = contents.activeSheet;
    return book;
}

Workbook::~Workbook() {
    for (const WorksheetPtr& sheet : sheets_) sheet->book_ = nullptr;
}

Status Workbook::checkOpen() const {
    if (!open_) return Status::failure(QStringLiteral("The workbook \"%1\" has been closed.").arg(name_));
    return {};
}

Result<WorksheetPtr> Workbook::worksheet(const QString& name) const {
    if (Status s = checkOpen(); !s) return s;
    for (const WorksheetPtr& sheet : sheets_)
        if (sheet->name().compare(name, Qt::CaseInsensitive) == 0) return sheet;
    return Result<WorksheetPtr>::failure(
        QStringLiteral("The workbook \"%1\" has no worksheet named \"%2\".").arg(name_, name));
}

WorksheetPtr Workbook::activeSheet() const {
    if (!open_ || sheets_.empty()) return nullptr;
    return sheets_[std::size_t(std::clamp(active_, 0, int(sheets_.size()) - 1))];
}

void Workbook::setActiveSheet(const Worksheet* sheet) {
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        if (sheets_[i].get() == sheet) active_ = int(i);
    if (changed_) changed_(this);
}

WorkbookSnapshot Workbook::snapshot() const {
    WorkbookSnapshot copy;
    copy.styles = styles_.styles();
    copy.activeSheet = active_;
    for (const WorksheetPtr& sheet : sheets_) copy.sheets.push_back(sheet->data());
    return copy;
}

Status Workbook::writeTo(const QString& path) {
    const WorkbookPtr keep = shared_from_this();  // the waits let other handlers run
    // A save asked for by a handler that runs while an earlier save is being
    // written waits for it, so that the older copy never replaces the newer.
    while (running_ && !running_->isFinished())
        (void)waitForWorker(*running_);  // its own result went to its caller
    if (Status s = checkOpen(); !s) return s;
    // The copy is all that the GUI thread pays for; the file is written by a worker.
    const QFuture<Status> save =
        QtConcurrent::run([copy = snapshot(), path] { return XlsxWriter::write(copy, path); });
    running_ = save;
    return waitForWorker(save);
}

Status Workbook::save() {
    if (Status s = checkOpen(); !s) return s;
    if (path_.isEmpty())
        return Status::failure(
            QStringLiteral("The workbook \"%1\" has no file yet; save it under a file name first.")
                .arg(name_));
    return writeTo(path_);
}

Status Workbook::saveAs(const QString& path) {
    if (path.trimmed().isEmpty()) return Status::failure(QStringLiteral("No file name was given."));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (Status s = writeTo(absolute); !s) return s;
    path_ = absolute;
    name_ = QFileInfo(absolute).fileName();
    return {};
}

void Workbook::close() {
    if (!open_) return;
    open_ = false;
    for (const WorksheetPtr& sheet : sheets_) sheet->book_ = nullptr;
    // The handler is the last word to the collection, which then lets go of us.
    const WorkbookPtr keep = shared_from_this();
    const auto handler = std::move(changed_);
    changed_ = {};
    if (handler) handler(this);
}

}  // namespace Spreadsheet
