/*
 * Runs one send and wait while holding the CommandBusy flag of the shared link state, after
 * waiting a bounded time for the flag to clear. The first overload passes a test that drops
 * nothing.
 */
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
    return RawExchange(
        command, reply, [](const QString&) { return false; }, 0);
}

bool RawExchange(const QString& command, QString& reply,
                 const std::function<bool(const QString&)>& answersAnother, int mostDropped) {
    LinkState& link = linkState();
    EventWait::yieldWhile([&link] { return link.CommandBusy; }, BusyGuardYields, BusyGuardMs);
    link.CommandBusy = true;
    TransmitCommand(command);
    bool received = WaitForReply(reply);
    // A dropped reply empties `reply`; with mostDropped 0 the first drop ends the exchange with
    // false.
    for (int dropped = 0; received && answersAnother(reply); ++dropped) {
        reply.clear();
        received = dropped < mostDropped && WaitForAnotherReply(reply);
    }
    link.CommandBusy = false;
    return received;
}

}  // namespace KD7M
