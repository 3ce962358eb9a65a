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
class InputHold {
  public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};

// True while an InputHold lives.
bool inputHeld();

}  // namespace EventWait
