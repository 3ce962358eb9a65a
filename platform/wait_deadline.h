#pragma once

#include <QDeadlineTimer>
#include <QTimer>

// The timer of a wait that must last its whole time (the reply time-out, a
// pause). A coarse timer may tick up to 5 % early, which would give up on a
// reply that is still on time; this one is precise, and a tick that comes
// before the deadline on the monotonic clock only arms the timer for the rest.
class WaitDeadline {
  public:
    void start(QTimer& timer, int milliseconds) {
        timer.stop();
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(milliseconds);
        deadline_.setRemainingTime(milliseconds, Qt::PreciseTimer);
        timer.start();
    }

    // The timer's tick: true when the wait's time is over (the timer is then
    // stopped), false when the timer was armed again for what is left.
    bool tick(QTimer& timer) {
        const qint64 left = deadline_.remainingTimeNSecs();
        if (left > 0) {
            constexpr qint64 NsPerMs = 1000000;
            timer.start(int((left + NsPerMs - 1) / NsPerMs));
            return false;
        }
        timer.stop();
        return true;
    }

  private:
    QDeadlineTimer deadline_;
};
