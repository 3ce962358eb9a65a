#pragma once

#include <QPointer>
#include <QWidget>

// A modeless dialog of the configuration window. Its handlers wait for the
// meter with the dialog on the stack, so an unload never destroys it at once:
// the dialog hides and is deleted when the last of its handlers has returned.
class ModelessDialog : public QWidget {
    Q_OBJECT
  public:
    explicit ModelessDialog(QWidget* parent = nullptr);

    // True from the start of the unload: the dialog then only waits to be deleted.
    bool isUnloaded() const { return unloaded_; }
    // True while any handler of this dialog waits on the stack.
    bool handlerRunning() const { return handlersRunning_ > 0; }

    // Shows the dialog that `slot` holds, first making and loading one with
    // `make` when none is loaded; a loaded dialog is brought to the front as
    // it stands. Returns the dialog shown.
    template <class Dialog, class Make>
    static Dialog* showLoaded(QPointer<Dialog>& slot, Make make) {
        if (!slot || slot->isUnloaded()) {
            slot = make();
            slot->Form_Load();
        }
        if (!slot || slot->isUnloaded()) return nullptr;
        slot->show();
        slot->raise();
        slot->activateWindow();
        return slot;
    }

  protected:
    // Counts a handler while it runs; the last one to return finishes an
    // unload that came meanwhile.
    class HandlerScope {
      public:
        explicit HandlerScope(ModelessDialog& dialog);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

      private:
        ModelessDialog& dialog_;
    };

    // The dialog's own end: stops what runs on its own (timers).
    virtual void Form_Unload() {}
    // Hides the dialog and deletes it once idle.
    void unload();
    // Centres the dialog on the screen.
    void centreOnScreen();

    void closeEvent(QCloseEvent* event) override;

  private:
    bool unloaded_ = false;
    int handlersRunning_ = 0;
};
