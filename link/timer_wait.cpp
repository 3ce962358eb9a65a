#include "link/timer_wait.h"

#include "link/kd7m.h"
#include "platform/event_wait.h"

namespace Timer_wait {

void WaitMs(int milliseconds) {
    QTimer* timer = KD7M::controls().delayTimer;
    if (!timer || KD7M::LinkClosed()) return;
    timer->setInterval(milliseconds);
    timer->start();
    // The pointer guard covers a main window that goes away during the wait.
    QPointer<QTimer> guard(timer);
    while (guard && guard->isActive() && !KD7M::LinkClosed()) EventWait::yieldOnce();
}

void OnDelayTimer() {
    if (QTimer* timer = KD7M::controls().delayTimer) timer->stop();
}

void ResetInputLen() {
    if (SerialPort* port = KD7M::controls().mainPort) port->setInputLen(0);
}

void TrimAtCR(QString& text) {
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0) text.truncate(cr);
}

}  // namespace Timer_wait
