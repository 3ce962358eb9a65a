/*
 * Provides the program-wide pause, which runs on the main window's delay timer and a shared
 * deadline, plus two small link helpers.
 */
#include "link/timer_wait.h"

#include "link/kd7m.h"
#include "platform/event_wait.h"
#include "platform/wait_deadline.h"

namespace Timer_wait {

namespace {

WaitDeadline pauseDeadline;

}  // namespace

void WaitMs(int milliseconds) {
    QTimer* timer = KD7M::controls().delayTimer;
    // Without a timer, or with the link closed, it returns at once without pausing.
    if (!timer || KD7M::LinkClosed()) return;
    pauseDeadline.start(*timer, milliseconds);
    // The pointer guard covers a main window that goes away during the wait.
    QPointer<QTimer> guard(timer);
    while (guard && guard->isActive() && !KD7M::LinkClosed()) EventWait::yieldOnce();
}

void OnDelayTimer() {
    // Hands each timer tick to the deadline that the latest pause started.
    if (QTimer* timer = KD7M::controls().delayTimer) pauseDeadline.tick(*timer);
}

void ResetInputLen() {
    if (SerialPort* port = KD7M::controls().mainPort) port->setInputLen(0);
}

void TrimAtCR(QString& text) {
    const qsizetype cr = text.indexOf(u'\r');
    if (cr >= 0) text.truncate(cr);
}

}  // namespace Timer_wait
