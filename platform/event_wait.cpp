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

bool inWindow(QObject* receiver, QWindow* window) {
    for (QWindow* w = windowOf(receiver); w; w = w->transientParent() ? w->transientParent() : w->parent())
        if (w == window) return true;
    return false;
}

bool blockedByModal(QObject* receiver) {
    QWindow* modal = QGuiApplication::modalWindow();
    return modal && !inWindow(receiver, modal);
}

class InputHolder : public QObject {
  public:
    // The box in front when each live hold began, innermost last.
    std::vector<QPointer<QWindow>> frontAtHold;
    int timerTurnsStopped = 0;

    int depth() const { return int(frontAtHold.size()); }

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

    // Delivers again what the holds that are left would not hold: everything
    // once the last hold ends, and meanwhile the input for a box that the
    // code holding opened, which an exchange's wait behind the box held.
    void release() {
        std::vector<Held> held = std::move(held_);
        held_.clear();
        for (Held& h : held) {
            if (!h.receiver) continue;
            if (!frontAtHold.empty() && !forBoxOpenedInsideHold(h.receiver)) {
                held_.push_back(std::move(h));
                continue;
            }
            if (blockedByModal(h.receiver)) continue;
            QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (frontAtHold.empty()) return false;
        // A shortcut or a key on a button clicks it from the button's own
        // timer a moment later; that tick waits too (the timer fires again).
        const bool buttonTimer = event->type() == QEvent::Timer && qobject_cast<QAbstractButton*>(receiver);
        if (!buttonTimer && !isUserInput(event)) return false;
        if (!receiver->isWidgetType() && !receiver->isWindowType()) return false;
        if (forBoxOpenedInsideHold(receiver)) return false;
        if (!buttonTimer) held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

  private:
    bool forBoxOpenedInsideHold(QObject* receiver) const {
        QWindow* modal = QGuiApplication::modalWindow();
        return modal && modal != frontAtHold.back() && inWindow(receiver, modal);
    }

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

InputHold::InputHold() { InputHolder::instance().frontAtHold.emplace_back(QGuiApplication::modalWindow()); }

InputHold::~InputHold() {
    InputHolder& holder = InputHolder::instance();
    holder.frontAtHold.pop_back();
    holder.release();
}

bool inputHeld() { return InputHolder::instance().depth() > 0; }

bool TimerTurn::runs() const { return InputHolder::instance().timerTurnsStopped == 0; }

TimerTurnsStopped::TimerTurnsStopped() { ++InputHolder::instance().timerTurnsStopped; }

TimerTurnsStopped::~TimerTurnsStopped() { --InputHolder::instance().timerTurnsStopped; }

}  // namespace EventWait
