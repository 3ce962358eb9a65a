#pragma once

#include <QPointer>
#include <memory>

#include "platform/spreadsheet/sheet_window.h"
#include "platform/spreadsheet/value.h"
#include "platform/spreadsheet/workbooks.h"

namespace Spreadsheet {

// One spreadsheet application instance, owned by the run that created it.
// Visible, it shows its active sheet in a window of its own that follows the
// cells as they are written. Destroyed without quit while visible, it leaves
// that window with the workbook for the user to close.
class Application {
  public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Prompts are never shown; the setting is kept for the callers that set it.
    void setDisplayAlerts(bool on) { displayAlerts_ = on; }
    bool displayAlerts() const { return displayAlerts_; }

    Workbooks& workbooks() { return workbooks_; }
    WorkbookPtr activeWorkbook() const { return workbooks_.active(); }
    WorksheetPtr activeSheet() const;

    // Ends the instance: every workbook closes unsaved and the window closes.
    void quit();
    bool hasQuit() const { return quit_; }

    SheetWindow* window() const { return window_; }

  private:
    void workbookChanged(Workbook* book);
    void showActiveSheet();

    Workbooks workbooks_;
    QPointer<SheetWindow> window_;
    bool visible_ = false;
    bool displayAlerts_ = true;
    bool quit_ = false;
};

}  // namespace Spreadsheet
