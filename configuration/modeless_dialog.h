#pragma once

#include <QPointer>
#include <QWidget>

// A dialog of the configuration window, shown modeless. It is loaded (built,
// then Form_Load) by its first showing and stays loaded until it unloads
// itself: by its Exit button or its close box. Unloading hides it at once and
// deletes it only when none of its handlers waits on the stack any more, so a
// close while a handler waits for the meter never pulls the dialog from under
// that handler.
class ModelessDialog : public QWidget {
    Q_OBJECT
  public:
    explicit ModelessDialog(QWidget* parent = nullptr);

    // Runs once, before the dialog is first shown.
    virtual void Form_Load() {}

    // Hides the dialog for good; it is deleted once its handlers have returned.
    void unload();
    bool isUnloaded() const { return unloaded_; }
    bool handlerRunning() const { return activeHandlers_ > 0; }

  protected:
    // Counts a handler of this dialog while it runs. Every handler that talks
    // to the meter, pauses or asks the user opens one.
    class HandlerScope {
      public:
        explicit HandlerScope(ModelessDialog& dialog);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

      private:
        QPointer<ModelessDialog> dialog_;
    };

    void closeEvent(QCloseEvent* event) override;

  private:
    void deleteWhenIdle();

    bool unloaded_ = false;
    int activeHandlers_ = 0;
};

namespace ModelessDialogs {

// The loaded dialog of type T, or nullptr when none is loaded.
template <class Dialog>
QPointer<Dialog>& loaded() {
    static QPointer<Dialog> dialog;
    return dialog;
}

template <class Dialog>
Dialog* current() {
    Dialog* dialog = loaded<Dialog>();
    return dialog && !dialog->isUnloaded() ? dialog : nullptr;
}

// Brings `dialog` to the front.
void raise(QWidget* dialog);

// Places `dialog` in the middle of the screen.
void centreOnScreen(QWidget* dialog);

// Shows the dialog of type T: loads it when none is loaded, otherwise brings
// the loaded one to the front without loading it again. `opener` is the window
// whose button asks for it; the dialog belongs to that window's owner (the main
// window), so it closes with the program and may outlive its opener.
template <class Dialog>
Dialog* show(QWidget* opener) {
    if (Dialog* dialog = current<Dialog>()) {
        raise(dialog);
        return dialog;
    }
    QWidget* owner = opener ? opener->parentWidget() : nullptr;
    QPointer<Dialog> dialog = new Dialog(owner);
    loaded<Dialog>() = dialog;
    dialog->Form_Load();
    // The load waits for the meter; the dialog may have been closed meanwhile.
    if (!dialog || dialog->isUnloaded()) return nullptr;
    raise(dialog);
    return dialog;
}

}  // namespace ModelessDialogs
