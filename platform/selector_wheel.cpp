#include "platform/selector_wheel.h"

#include <QComboBox>
#include <QEvent>

namespace SelectorWheel {
namespace {

class FocusedWheelOnly : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* selector = static_cast<QComboBox*>(watched);
        if (selector->hasFocus()) return false;
        // Ignored and not delivered: the application hands the turn on to
        // the selector's parent.
        event->ignore();
        return true;
    }
};

}  // namespace

void chooseOnlyWithFocus(QComboBox& selector) {
    // A combo box takes the focus from a wheel turn before the turn itself,
    // which would make every turn over it a choice.
    selector.setFocusPolicy(Qt::StrongFocus);
    selector.installEventFilter(new FocusedWheelOnly(&selector));
}

}  // namespace SelectorWheel
