#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "link/trace_ring.h"

// The variables of the meter link, shared by every window. They start empty,
// zero or false at each run; tests start from a fresh state with
// KD7M::resetLinkState().
struct LinkState {
    static constexpr int TraceSlots = 10001;  // slots 0-9998 hold lines; the last two stay empty
    static constexpr int TraceLines = 9999;

    QString ReplyText;  // the shared reply buffer; every wait clears it
    QString RxBuffer;   // characters received so far
    QString LastReply;  // the complete reply as received, CR and checksum digits included
    bool ReplyComplete = false;
    bool ChecksumDisabled = false;
    bool CommandBusy = false;
    int CommErrorCount = 0;
    bool NanDetectDisabled = false;
    bool LivePollingEnabled = false;
    int SelectedPort = 0;
    TraceRing CommTrace{TraceSlots};  // CommTrace[i] is the line of slot i as it is saved
    int CommTraceIndex = 0;
    // What the trace knows of the passwords that may pass; never shown.
    TraceSecrets Secrets;
    // The requests sent lately in the order they went out, and the place of
    // the last one for register 24 or 42. The meter answers in order: a whole
    // reply to a request sent after that one, of a letter and register not
    // sent before it, shows that no part of its reply can follow.
    struct SentRequest {
        RequestKey key;
        qint64 order = 0;
    };
    std::array<SentRequest, 16> SentLog{};
    qint64 SentCount = 0;
    qint64 LastSecretSend = 0;
    int RecentRequestSlot = 0;  // where the next request goes in Secrets.recentRequests
};

namespace KD7M {

LinkState& linkState();
void resetLinkState();

}  // namespace KD7M
