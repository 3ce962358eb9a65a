#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>

namespace ProgramExit {
namespace {
std::function<void(int)>& handler() {
    static std::function<void(int)> h;
    return h;
}
}  // namespace

void endNow(int code) {
    if (handler()) {
        handler()(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

void setHandler(std::function<void(int)> h) { handler() = std::move(h); }

}  // namespace ProgramExit
