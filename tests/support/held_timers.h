#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <initializer_list>
#include <vector>

// Holds the timers of the windows that are not under test, so that a test
// that compares what reached the meter sees only the requests of the window
// it drives, however slow the machine is: while a HeldTimers lives, a tick of
// a timer given to it runs no handler, also when the program starts that
// timer again meanwhile (the simulation window restarts the polling loop, the
// configuration recall its page timer). The timers keep their state: whether
// they are active, and their intervals.
class HeldTimers : public QObject {
  public:
    HeldTimers() = default;
    HeldTimers(std::initializer_list<QTimer*> timers);
    HeldTimers(const HeldTimers&) = delete;
    HeldTimers& operator=(const HeldTimers&) = delete;

    void hold(QTimer* timer);
    // Lets the timer's ticks run its handler again.
    void release(QTimer* timer);
    bool holds(const QTimer* timer) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<QPointer<QTimer>> timers_;
};
