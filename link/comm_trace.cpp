#include "link/comm_trace.h"

#include <QDir>
#include <QSaveFile>

#include "link/frame_checks.h"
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

// Rounded as the checked exchange rounds it, so "S 24.4 x" counts as register 24 here too.
bool addressesSecretRegister(const QString& frame, qsizetype registerEnd) {
    const double reg = FrameChecks::RegisterField(frame, registerEnd);
    return reg == 24 || reg == 42;
}

}  // namespace

void setTraceClock(std::function<QDateTime()> clock) { traceClock() = std::move(clock); }

QString MaskSecrets(const QString& frame) {
    if (frame.size() < 3 || frame[1] != u' ') return frame;
    const qsizetype secondBlank = frame.indexOf(u' ', 2);
    if (secondBlank < 0 || !addressesSecretRegister(frame, secondBlank)) return frame;
    qsizetype valueEnd = frame.indexOf(u'\r', secondBlank);
    if (valueEnd < 0) valueEnd = frame.size();
    QString masked = frame;
    for (qsizetype i = secondBlank + 1; i < valueEnd; ++i) masked[i] = u'*';
    return masked;
}

void AddCommTrace(const QString& text) {
    QString body = text;
    for (const QString& kind : {TraceRequest, TraceResponse, TraceBadResponse}) {
        if (text.startsWith(kind)) {
            body = kind + MaskSecrets(text.mid(kind.size()));
            break;
        }
    }
    LinkState& link = KD7M::linkState();
    link.CommTrace[link.CommTraceIndex] = stamp() + " " + body;
    if (++link.CommTraceIndex > LinkState::TraceLines - 1) link.CommTraceIndex = 0;
}

void SaveCommTrace() {
    const QString path =
        Prompts::input("Enter Log Filename", "Log Filename", QDir::home().filePath("Velmora/KD7M_log.txt"));
    if (path.isEmpty()) return;
    // Written beside the target and renamed over it: a failed write keeps the
    // file that was there, where deleting it first would lose it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    const LinkState& link = KD7M::linkState();
    for (const QString& line : link.CommTrace) {
        if (line.isEmpty()) break;
        file.write(line.toLatin1());
        file.write("\r\n");
    }
    file.commit();
}

}  // namespace Timer_wait
