/*
 * Ties a Workbooks collection to an optional SheetWindow. The collection reports each change
 * through the constructor's callback, which redraws the active sheet whenever a window exists. The
 * window is created at the first setVisible(true) and held through a QPointer, which reads null
 * once the window is deleted elsewhere. After quit, setVisible cannot show the window again.
 */
#include "platform/spreadsheet/application.h"

#include "platform/spreadsheet/sheet_window.h"
#include "platform/spreadsheet/workbook.h"

namespace Spreadsheet {

Application::Application() : workbooks_([this](Workbook* book) { workbookChanged(book); }) {}

Application::~Application() {
    // While the window is visible and quit has not been called, the window is left to delete
    // itself when the user closes it; otherwise it is deleted from the event loop.
    if (window_ && visible_ && !quit_) {
        // The window keeps its workbook alive until the user closes it.
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->release();
        return;
    }
    if (window_) window_->deleteLater();
}

WorksheetPtr Application::activeSheet() const {
    const WorkbookPtr book = workbooks_.active();
    return book ? book->activeSheet() : nullptr;
}

void Application::setVisible(bool visible) {
    visible_ = visible && !quit_;
    if (!visible_) {
        if (window_) window_->hide();
        return;
    }
    if (!window_) window_ = new SheetWindow;
    showActiveSheet();
    window_->show();
}

void Application::workbookChanged(Workbook*) {
    if (window_) showActiveSheet();
}

void Application::showActiveSheet() {
    const WorkbookPtr book = workbooks_.active();
    window_->showSheet(book, book ? book->activeSheet() : nullptr);
}

void Application::quit() {
    if (quit_) return;
    workbooks_.shutDown();
    quit_ = true;
    visible_ = false;
    if (window_) {
        window_->hide();
        window_->deleteLater();  // a handler of the window may still be on the stack
        window_ = nullptr;
    }
}

}  // namespace Spreadsheet
