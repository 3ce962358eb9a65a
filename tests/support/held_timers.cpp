#include "tests/support/held_timers.h"

#include <QEvent>
#include <algorithm>

HeldTimers::HeldTimers(std::initializer_list<QTimer*> timers) {
    for (QTimer* timer : timers) hold(timer);
}

void HeldTimers::hold(QTimer* timer) {
    if (!timer || holds(timer)) return;
    timers_.emplace_back(timer);
    // A timer's tick is a timer event sent to the timer itself, which then
    // emits its timeout: the filter takes the event first.
    timer->installEventFilter(this);
}

void HeldTimers::release(QTimer* timer) {
    if (!timer) return;
    timer->removeEventFilter(this);
    std::erase_if(timers_, [timer](const QPointer<QTimer>& t) { return !t || t == timer; });
}

bool HeldTimers::holds(const QTimer* timer) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [timer](const QPointer<QTimer>& t) { return t == timer; });
}

bool HeldTimers::eventFilter(QObject* watched, QEvent* event) {
    return event->type() == QEvent::Timer || QObject::eventFilter(watched, event);
}
