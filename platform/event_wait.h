#pragma once

#include <functional>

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
// hold ends, the held input is delivered again in its order, at the next yield
// that holds nothing (a pause, or the event loop itself). Input for a window
// that a modal box has blocked meanwhile is dropped, as the box would have.
// A modal box opened while the hold lives (by the code that holds) takes its
// own input as usual: only the box that was in front when the hold began, or
// none, is held.
class InputHold {
  public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};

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
