#pragma once

#include <functional>

class QAbstractButton;

// The program's waits. Every wait yields to the event loop, as the windows
// rely on, but a yield blocks until the next event arrives instead of
// spinning, so a waiting program costs next to no CPU.
namespace EventWait {

// Runs the pending events once; when none is pending, sleeps until one comes.
void yieldOnce();

// Yields while keepWaiting() holds, at most maxYields times and at most
// maxMilliseconds of wall time. Returns true when keepWaiting() became false.
bool yieldWhile(const std::function<bool()>& keepWaiting, long maxYields, int maxMilliseconds);

// While an InputHold lives, what the user does (mouse buttons, keys,
// shortcuts, wheel, touch) is held back instead of running handlers inside the
// wait that is on the stack; timers, replies and repaints go on. When the last
// hold ends, the held input is delivered in its order, at the next yield that
// holds nothing (a pause, or the event loop itself), each event once and
// straight to the window or widget it came for, so that no later hold takes it
// again. Input that comes while held input still waits for its delivery
// queues behind it: what the user does arrives in the order it was done. Input for a window that is gone or
// hidden, or that a modal box blocks by then, is dropped, as the box would have: held input never reaches a
// box that opened after it came. A modal box opened while the hold lives (by the code that holds) takes its
// own input as usual: only the box that was in front when the hold began, or none, is held.
class InputHold {
  public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};

// Makes `button` a stop button: when a click on it is held, `stop` runs at
// once, inside the wait that holds it, so that a handler that waits can see
// the request and end early; the click itself is delivered as any held input,
// once the holds end. `stop` only sets what the handlers look at: it opens no
// box and does not wait. A disabled or hidden button's click stops nothing.
void setStopAction(QAbstractButton* button, std::function<void()> stop);

// True while an InputHold lives.
bool inputHeld();

// The turn of a handler that a timer runs, opened first thing in it. What
// the user does while the handler runs, in its pauses too, waits until it
// returns, so that no click starts a box or an exchange inside a timer's
// handler. While timer turns are stopped, the handler is not to run at all:
//     const EventWait::TimerTurn turn;
//     if (!turn.runs()) return;
class TimerTurn {
  public:
    TimerTurn() = default;
    bool runs() const;

  private:
    InputHold hold_;
};

// While a TimerTurnsStopped lives, no timer's handler runs: the program's
// last requests (Exit's) go out alone, in their order.
class TimerTurnsStopped {
  public:
    TimerTurnsStopped();
    ~TimerTurnsStopped();
    TimerTurnsStopped(const TimerTurnsStopped&) = delete;
    TimerTurnsStopped& operator=(const TimerTurnsStopped&) = delete;
};

}  // namespace EventWait
