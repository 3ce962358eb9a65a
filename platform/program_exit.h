#pragma once

#include <functional>

// Ending the program at once, without the windows' unload procedures. Tests
// replace the action; the caller then returns as if the program went on.
namespace ProgramExit {

void endNow(int code);
void setHandler(std::function<void(int)> handler);
// Work that must be done before the program ends at once (files being
// written), run by endNow in the order added, before the handler or the end.
void addBeforeExit(std::function<void()> work);

}  // namespace ProgramExit
