#pragma once

#include <functional>

// Ending the program at once, without the windows' unload procedures. Tests
// replace the action; the caller then returns as if the program went on.
namespace ProgramExit {

void endNow(int code);
void setHandler(std::function<void(int)> handler);

}  // namespace ProgramExit
