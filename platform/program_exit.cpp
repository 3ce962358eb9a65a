/*
 * Runs the work registered by addBeforeExit in order, then either passes the exit code to an
 * installed handler or ends the process.
 */
#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ProgramExit {
namespace {
std::function<void(int)>& handler() {
    static std::function<void(int)> h;
    return h;
}
std::vector<std::function<void()>>& beforeExit() {
    static std::vector<std::function<void()>> work;
    return work;
}
}  // namespace

void endNow(int code) {
    for (const std::function<void()>& work : beforeExit()) work();
    if (handler()) {
        handler()(code);
        return;
    }
    // std::_Exit skips atexit functions and static destructors, so C streams are flushed first or
    // buffered output is lost.
    std::fflush(nullptr);
    std::_Exit(code);
}

void addBeforeExit(std::function<void()> work) { beforeExit().push_back(std::move(work)); }

void setHandler(std::function<void(int)> h) { handler() = std::move(h); }

}  // namespace ProgramExit
