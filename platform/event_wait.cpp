#include "platform/event_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

namespace EventWait {
namespace {

bool isUserInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            // A plain move only hovers; a move with a button down drags.
            return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

QWindow* windowOf(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver)) return window;
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window()->windowHandle();
    return nullptr;
}

bool blockedByModal(QObject* receiver) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal) return false;
    for (QWindow* w = windowOf(receiver); w; w = w->transientParent() ? w->transientParent() : w->parent())
        if (w == modal) return false;
    return true;
}

class InputHolder : public QObject {
  public:
    int depth = 0;

    static InputHolder& instance() {
        static InputHolder* holder = [] {
            auto* h = new InputHolder;
            if (QCoreApplication* app = QCoreApplication::instance()) {
                h->setParent(app);
                app->installEventFilter(h);
            }
            return h;
        }();
        return *holder;
    }

    void release() {
        std::vector<Held> held = std::move(held_);
        held_.clear();
        for (Held& h : held) {
            if (!h.receiver || blockedByModal(h.receiver)) continue;
            QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (depth == 0) return false;
        // A shortcut or a key on a button clicks it from the button's own
        // timer a moment later; that tick waits too (the timer fires again).
        if (event->type() == QEvent::Timer && qobject_cast<QAbstractButton*>(receiver)) return true;
        if (!isUserInput(event)) return false;
        if (!receiver->isWidgetType() && !receiver->isWindowType()) return false;
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

  private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> held_;
};

}  // namespace

void yieldOnce() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

bool yieldWhile(const std::function<bool()>& keepWaiting, long maxYields, int maxMilliseconds) {
    if (!keepWaiting()) return true;
    // The deadline timer is what wakes a blocked yield when nothing else happens.
    bool deadlinePassed = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&deadlinePassed] { deadlinePassed = true; });
    deadline.start(maxMilliseconds);
    for (long yields = 0; keepWaiting(); ++yields) {
        if (yields >= maxYields || deadlinePassed) return false;
        yieldOnce();
    }
    return true;
}

InputHold::InputHold() { ++InputHolder::instance().depth; }

InputHold::~InputHold() {
    InputHolder& holder = InputHolder::instance();
    if (--holder.depth == 0) holder.release();
}

bool inputHeld() { return InputHolder::instance().depth > 0; }

}  // namespace EventWait
