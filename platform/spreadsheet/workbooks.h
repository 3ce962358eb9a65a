#pragma once

#include <functional>
#include <vector>

#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/value.h"

namespace Spreadsheet {

// The open workbooks of an application.
class Workbooks {
  public:
    explicit Workbooks(std::function<void(Workbook*)> changed);
    ~Workbooks();

    // Opens the workbook file at the full path (a template); the file itself is not changed.
    Result<WorkbookPtr> open(const QString& fullPath);
    // A new workbook with one empty sheet, active.
    Result<WorkbookPtr> add();
    // The open workbook of that name (its file name, or "Book1" for a new one).
    Result<WorkbookPtr> item(const QString& name) const;
    // Closes every workbook without saving.
    void close();

    int count() const { return int(books_.size()); }
    WorkbookPtr active() const;
    void setActive(Workbook* book);
    // Ends the collection's use: every later open or add fails.
    void shutDown();

  private:
    void forget(Workbook* book);
    void adopt(const WorkbookPtr& book);

    std::vector<WorkbookPtr> books_;
    Workbook* active_ = nullptr;
    int added_ = 0;
    bool shutDown_ = false;
    std::function<void(Workbook*)> changed_;
};

}  // namespace Spreadsheet
