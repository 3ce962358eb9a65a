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

}  // namespace EventWait
