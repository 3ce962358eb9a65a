#include "link/comm_trace.h"

#include <QDir>
#include <QSaveFile>
#include <QStringView>

#include "link/link_state.h"
#include "platform/prompts.h"

namespace Timer_wait {
namespace {

std::function<QDateTime()>& traceClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

// The stamp changes once a second; working out the local time costs more
// than the rest of an exchange, so the text is made once per second.
QString stamp() {
    if (traceClock()) return traceClock()().toString(QStringLiteral("dd/MM/yy hh:mm:ss "));
    static qint64 stampedSecond = -1;
    static QString text;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != stampedSecond) {
        stampedSecond = second;
        text = QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("dd/MM/yy hh:mm:ss "));
    }
    return text;
}

constexpr qsizetype MaxSecretFrames = 16;

bool isReceivedKind(const QString& kind) { return kind == TraceResponse || kind == TraceBadResponse; }

// Whether a reply that echoes `key` can only be the answer to a request sent
// after the last one for register 24 or 42: such a request was sent since,
// and none of the same letter and register before, whose answer it might be
// coming late.
bool answersARequestAfterTheLastSecretOne(const LinkState& link, const RequestKey& key) {
    bool sentAfter = false;
    for (const LinkState::SentRequest& sent : link.SentLog) {
        if (sent.order == 0 || sent.key.letter != key.letter || sent.key.registerNumber != key.registerNumber)
            continue;
        if (sent.order <= link.LastSecretSend) return false;
        sentAfter = true;
    }
    return sentAfter;
}

// The line is kept as it came; its masking and joining wait until it is read.
void addLine(const QString& kind, const QString& frames) {
    LinkState& link = KD7M::linkState();
    TraceSecrets& secrets = link.Secrets;
    const bool received = isReceivedKind(kind);
    TraceSecrets known = secrets;
    known.replyAwaited = received && secrets.replyAwaited;
    known.unknownValueAwaited = received && secrets.unknownValueAwaited;
    known.checksumOff = link.ChecksumDisabled;
    link.CommTrace.set(link.CommTraceIndex, {stamp(), kind, frames, std::move(known)});
    if (++link.CommTraceIndex > LinkState::TraceLines - 1) link.CommTraceIndex = 0;
    if (!received || !secrets.replyAwaited) return;
    for (const RequestKey& key : SecretMask::WholeFrames(frames, link.ChecksumDisabled)) {
        if (answersARequestAfterTheLastSecretOne(link, key)) {
            secrets.replyAwaited = false;
            secrets.unknownValueAwaited = false;
            return;
        }
    }
}

}  // namespace

void setTraceClock(std::function<QDateTime()> clock) { traceClock() = std::move(clock); }

void NoteSentRequest(const QString& request) {
    LinkState& link = KD7M::linkState();
    const SecretMask::RequestHeader header = SecretMask::ReadRequestHeader(request);
    const RequestKey key{header.letter, header.registerNumber};
    auto& recent = link.Secrets.recentRequests;
    recent[link.RecentRequestSlot] = key;
    link.RecentRequestSlot = (link.RecentRequestSlot + 1) % static_cast<int>(recent.size());
    link.Secrets.answering = key;
    ++link.SentCount;
    link.SentLog[static_cast<std::size_t>(link.SentCount % qint64(link.SentLog.size()))] = {key,
                                                                                            link.SentCount};
    if (!header.secret) return;
    link.LastSecretSend = link.SentCount;
    TraceSecrets& secrets = link.Secrets;
    secrets.replyAwaited = true;
    if (header.letter != u'S' || header.valueStart < 0) {
        secrets.unknownValueAwaited = true;
        return;
    }
    QStringView body(request);
    if (const qsizetype cr = body.indexOf(u'\r'); cr >= 0) body.truncate(cr);
    if (header.valueStart >= body.size()) return;
    const QString written = body.toString();
    // The meter echoes the register number without its leading zeros.
    const QString echoed = body.left(2).toString() + QString::number(header.registerNumber) + u' ' +
                           body.mid(header.valueStart).toString();
    QStringList& frames = secrets.sentFrames;
    for (const QString& frame : {written, echoed}) {
        if (frames.contains(frame)) continue;
        if (frames.size() >= MaxSecretFrames) frames.removeFirst();
        frames.append(frame);
    }
}

void AddCommTrace(const QString& kind, const QString& frames) { addLine(kind, frames); }

void AddCommTrace(const QString& text) {
    for (const QString& kind : {TraceRequest, TraceResponse, TraceBadResponse}) {
        if (text.startsWith(kind)) {
            addLine(kind, text.mid(kind.size()));
            return;
        }
    }
    addLine({}, text);
}

void SaveCommTrace() {
    const QString path =
        Prompts::input("Enter Log Filename", "Log Filename", QDir::home().filePath("Velmora/KD7M_log.txt"));
    if (path.isEmpty()) return;
    // Written beside the target and renamed over it: a failed write keeps the
    // file that was there, where deleting it first would lose it.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    const LinkState& link = KD7M::linkState();
    for (const QString& line : link.CommTrace) {
        if (!written || line.isEmpty()) break;
        written = file.write(line.toLatin1()) >= 0 && file.write("\r\n") == 2;
    }
    if (written && file.commit()) return;
    const QString reason = file.errorString();
    file.cancelWriting();
    Prompts::message("The log file " + path + " could not be written: " + reason, Prompts::Buttons::Ok,
                     Prompts::Icon::Critical);
}

}  // namespace Timer_wait
