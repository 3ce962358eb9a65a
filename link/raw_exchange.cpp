#include "link/raw_exchange.h"

#include "link/kd7m.h"
#include "link/link_state.h"
#include "platform/event_wait.h"

namespace KD7M {
namespace {

// The same bounds as the checked exchange's wait for a free link.
constexpr long BusyGuardYields = 200000;
constexpr int BusyGuardMs = 2000;

}  // namespace

bool RawExchange(const QString& command, QString& reply) {
    LinkState& link = linkState();
    EventWait::yieldWhile([&link] { return link.CommandBusy; }, BusyGuardYields, BusyGuardMs);
    link.CommandBusy = true;
    TransmitCommand(command);
    const bool received = WaitForReply(reply);
    link.CommandBusy = false;
    return received;
}

}  // namespace KD7M
