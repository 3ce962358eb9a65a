#pragma once

#include <QFuture>
#include <functional>
#include <optional>
#include <vector>

#include "platform/spreadsheet/cell_style.h"
#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/sheet_data.h"
#include "platform/spreadsheet/value.h"

namespace Spreadsheet {

class Workbook : public std::enable_shared_from_this<Workbook> {
  public:
    // path: the file the workbook came from, or empty for a new one.
    static WorkbookPtr create(const QString& name, WorkbookSnapshot contents, const QString& path);
    ~Workbook();

    QString name() const { return name_; }
    QString fullName() const { return path_; }
    bool isOpen() const { return open_; }

    Result<WorksheetPtr> worksheet(const QString& name) const;
    WorksheetPtr activeSheet() const;
    const std::vector<WorksheetPtr>& worksheets() const { return sheets_; }

    // Writes the workbook to its file; a new workbook must be saved as a file first.
    Status save();
    // Writes the workbook to path, which becomes its file and gives its name.
    Status saveAs(const QString& path);
    // Closes the workbook without saving; its sheets refuse every operation from now on.
    void close();

    // The copy that a save works on, made in a moment on the calling thread.
    WorkbookSnapshot snapshot() const;

    StyleTable& styles() { return styles_; }
    const StyleTable& styles() const { return styles_; }
    void setActiveSheet(const Worksheet* sheet);
    // Called when the active sheet changes or the workbook closes.
    void setChangeHandler(std::function<void(Workbook*)> handler) { changed_ = std::move(handler); }

  private:
    Workbook() = default;
    Status writeTo(const QString& path);
    Status checkOpen() const;

    QString name_;
    QString path_;
    bool open_ = true;
    StyleTable styles_;
    std::vector<WorksheetPtr> sheets_;
    int active_ = 0;
    std::function<void(Workbook*)> changed_;
    std::optional<QFuture<Status>> running_;  // the latest save's writing
};

}  // namespace Spreadsheet
