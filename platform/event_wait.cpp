#include "platform/event_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>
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

bool windowShown(QObject* receiver) {
    QWindow* window = windowOf(receiver);
    return window && window->isVisible();
}

// The widget whose top-level window `receiver` is, or the widget itself.
QWidget* widgetOf(QObject* receiver) {
    if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget;
    if (auto* window = qobject_cast<QWindow*>(receiver))
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window) return top;
    return nullptr;
}

// The widget that a mouse event lands on.
QWidget* widgetUnder(QObject* receiver, const QMouseEvent& mouse) {
    QWidget* widget = widgetOf(receiver);
    if (!widget) return nullptr;
    QWidget* under = widget->childAt(mouse.position().toPoint());
    return under ? under : widget;
}

// The button that `event` would click: the release of the left mouse button
// over it, Space let go while it has the focus, Return or Enter on a dialog's
// default button, or its shortcut.
QAbstractButton* buttonClickedBy(QObject* receiver, const QEvent* event) {
    QWidget* target = nullptr;
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) target = widgetUnder(receiver, *mouse);
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<const QKeyEvent*>(event)->key();
            // A key for a window goes to the widget that has its focus.
            QWidget* focus = widgetOf(receiver);
            if (focus && receiver->isWindowType() && focus->focusWidget()) focus = focus->focusWidget();
            if (!focus) break;
            if (event->type() == QEvent::KeyRelease && key == Qt::Key_Space) target = focus;
            if (event->type() == QEvent::KeyPress && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                auto* push = qobject_cast<QPushButton*>(focus);
                if (push && (push->isDefault() || push->autoDefault())) target = push;
            }
            break;
        }
        case QEvent::Shortcut:
            target = qobject_cast<QWidget*>(receiver);
            break;
        default:
            break;
    }
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* button = qobject_cast<QAbstractButton*>(w)) return button;
    return nullptr;
}

class InputHolder : public QObject {
  public:
    // The box in front when each live hold began, innermost last.
    std::vector<QPointer<QWindow>> frontAtHold;
    int timerTurnsStopped = 0;
    int yieldDepth = 0;  // the program's yields on the stack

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

    // At the end of each hold: what the holds that are left would not hold
    // (everything once the last one ends, and meanwhile the input for a box
    // that the code holding opened) is delivered from the event loop.
    void release() {
        for (const Held& h : held_)
            if (!h.receiver || !holds(h.receiver)) {
                deliverSoon();
                return;
            }
    }

    void addStopButton(QAbstractButton* button, std::function<void()> stop) {
        stopButtons_.push_back({button, std::move(stop)});
    }

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (frontAtHold.empty() && held_.empty()) return false;
        // A shortcut or a key on a button clicks it from the button's own
        // timer a moment later; that tick waits too (the timer fires again).
        const bool buttonTimer = event->type() == QEvent::Timer && qobject_cast<QAbstractButton*>(receiver);
        if (!buttonTimer && !isUserInput(event)) return false;
        if (!receiver->isWidgetType() && !receiver->isWindowType()) return false;
        if (setGoingByDelivery(event)) return false;
        if (!frontAtHold.empty()) {
            if (!holds(receiver)) return false;
            if (buttonTimer) return true;
        } else if (buttonTimer) {
            return false;
        }
        // Held, or queued behind the held input that still waits for its
        // delivery, so that nothing overtakes what the user did before.
        held_.push_back({receiver, std::unique_ptr<QEvent>(event->clone()), windowShown(receiver)});
        stopAtOnce(receiver, event);
        if (frontAtHold.empty()) deliverSoon();
        return true;
    }

    void customEvent(QEvent* event) override {
        if (event->type() != deliveryEvent()) return;
        deliveryPosted_ = false;
        deliverOne();
    }

  private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        bool shown;  // its window was on the screen when it came
    };
    struct StopButton {
        QPointer<QAbstractButton> button;
        std::function<void()> stop;
    };

    static QEvent::Type deliveryEvent() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    bool holds(QObject* receiver) const { return !frontAtHold.empty() && !forBoxOpenedInsideHold(receiver); }

    bool forBoxOpenedInsideHold(QObject* receiver) const {
        QWindow* modal = QGuiApplication::modalWindow();
        return modal && modal != frontAtHold.back() && inWindow(receiver, modal);
    }

    void deliverSoon() {
        if (std::exchange(deliveryPosted_, true)) return;
        QCoreApplication::postEvent(this, new QEvent(deliveryEvent()));
    }

    // Hands the first event that nothing holds to the window it was for,
    // straight, so that no hold can take it again, and only once. Input for a
    // window that is gone, or that a box now in front blocks, is dropped. One
    // event at a time: what it starts (a box, a wait) comes before the next.
    void deliverOne() {
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            if (it->receiver && holds(it->receiver)) continue;
            Held h = std::move(*it);
            held_.erase(it);
            // A window closed meanwhile (hidden, or deleted) takes no input any more.
            const bool gone = !h.receiver || (h.shown && !windowShown(h.receiver));
            if (!gone && !blockedByModal(h.receiver)) {
                delivering_.push_back(here());
                QCoreApplication::sendEvent(h.receiver, h.event.get());
                delivering_.pop_back();
            }
            release();
            return;
        }
    }

    // A click on a stop button asks the running handlers to stop at once; the
    // click itself still waits for the holds to end.
    void stopAtOnce(QObject* receiver, const QEvent* event) {
        std::erase_if(stopButtons_, [](const StopButton& s) { return !s.button; });
        QAbstractButton* clicked = buttonClickedBy(receiver, event);
        if (!clicked || !clicked->isEnabled() || !clicked->isVisible()) return;
        for (const StopButton& s : stopButtons_)
            if (s.button == clicked) {
                const std::function<void()> stop = s.stop;  // the action may add or remove stop buttons
                stop();
                return;
            }
    }

    // Where an event is handled: the event loop's nesting and the program's
    // own yields. Input that the window system brings in comes through a
    // loop or a yield; what a delivered event brings about synchronously is
    // handled where that event is.
    struct Place {
        int loopLevel;
        int yields;
        bool operator==(const Place&) const = default;
    };
    Place here() const { return {QThread::currentThread()->loopLevel(), yieldDepth}; }

    // What a delivered event sets going, such as the window passing a key on
    // to its focus widget, belongs to it and goes on at once. It comes where
    // the delivery is, and is not spontaneous, as the delivered copy is not;
    // what the window system brings in is (a shortcut aside, which only the
    // window system's keys set off).
    bool setGoingByDelivery(const QEvent* event) const {
        return !delivering_.empty() && delivering_.back() == here() && !event->spontaneous() &&
               event->type() != QEvent::Shortcut;
    }

    std::vector<Held> held_;
    std::vector<Place> delivering_;  // where each delivery under way was handed out, innermost last
    std::vector<StopButton> stopButtons_;
    bool deliveryPosted_ = false;
};

}  // namespace

void yieldOnce() {
    InputHolder& holder = InputHolder::instance();
    ++holder.yieldDepth;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    --holder.yieldDepth;
}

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

void setStopAction(QAbstractButton* button, std::function<void()> stop) {
    InputHolder::instance().addStopButton(button, std::move(stop));
}

bool inputHeld() { return InputHolder::instance().depth() > 0; }

bool TimerTurn::runs() const { return InputHolder::instance().timerTurnsStopped == 0; }

TimerTurnsStopped::TimerTurnsStopped() { ++InputHolder::instance().timerTurnsStopped; }

TimerTurnsStopped::~TimerTurnsStopped() { --InputHolder::instance().timerTurnsStopped; }

}  // namespace EventWait
