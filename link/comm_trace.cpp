#include "link/comm_trace.h"

#include <QDir>
#include <QSaveFile>
#include <QStringView>
#include <algorithm>

#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/number_text.h"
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

bool isUpperHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// Where the value field of a frame for register 24 or 42 begins, or -1. The
// register is rounded as the checked exchange rounds it, so "S 24.4 x" counts
// as register 24 here too.
qsizetype secretValueStart(QStringView body) {
    if (body.size() < 3 || body[1] != u' ') return -1;
    const qsizetype secondBlank = body.indexOf(u' ', 2);
    if (secondBlank < 0) return -1;
    const double reg = NumberText::wholeValue(body.mid(2, secondBlank - 2));
    return reg == 24 || reg == 42 ? secondBlank + 1 : -1;
}

// Masks, in `out`, the characters of a piece of text at `at` that stand for
// positions [from, to) of a frame of which the piece holds positions
// [pieceStart, pieceStart + length).
void maskOverlap(QString& out, qsizetype at, qsizetype pieceStart, qsizetype length, qsizetype from,
                 qsizetype to) {
    for (qsizetype j = std::max(pieceStart, from); j < std::min(pieceStart + length, to); ++j)
        out[at + j - pieceStart] = u'*';
}

// A piece that does not begin as a frame: the end of a frame whose start was
// dropped (its carriage return present), or a middle part (at the end of the
// text, no carriage return). Masked where it is part of a password frame sent
// this run, the checksum digits agreeing when they came.
bool maskCutFrame(QString& out, qsizetype begin, QStringView body, bool hasCr, QStringView digits,
                  const QStringList& secretFrames) {
    if (body.isEmpty()) return false;
    for (const QString& frame : secretFrames) {
        const qsizetype valueStart = frame.indexOf(u' ', 2) + 1;
        if (hasCr) {
            if (body.size() > frame.size() || !frame.endsWith(body)) continue;
            if (!digits.isEmpty() && digits != KD7M::ComputeChecksum(frame + u'\r')) continue;
            maskOverlap(out, begin, frame.size() - body.size(), body.size(), valueStart, frame.size());
            return true;
        }
        for (qsizetype p = frame.indexOf(body); p >= 0; p = frame.indexOf(body, p + 1)) {
            if (p + body.size() <= valueStart) continue;
            maskOverlap(out, begin, p, body.size(), valueStart, frame.size());
            return true;
        }
    }
    return false;
}

// A password frame that stands whole inside a piece, after other characters.
void maskEmbeddedFrames(QString& out, qsizetype begin, QStringView body, const QStringList& secretFrames) {
    for (const QString& frame : secretFrames) {
        const qsizetype valueStart = frame.indexOf(u' ', 2) + 1;
        for (qsizetype p = body.indexOf(frame); p >= 0; p = body.indexOf(frame, p + frame.size()))
            maskOverlap(out, begin + p, 0, frame.size(), valueStart, frame.size());
    }
}

void maskPiece(QString& out, qsizetype begin, QStringView body, bool hasCr, QStringView digits,
               const QStringList& secretFrames) {
    if (const qsizetype value = secretValueStart(body); value >= 0) {
        maskOverlap(out, begin, 0, body.size(), value, body.size());
        return;
    }
    if (!maskCutFrame(out, begin, body, hasCr, digits, secretFrames))
        maskEmbeddedFrames(out, begin, body, secretFrames);
}

// The line is kept as it came; its masking and joining wait until it is read.
void addLine(const QString& kind, const QString& frames) {
    LinkState& link = KD7M::linkState();
    link.CommTrace.set(link.CommTraceIndex, {stamp(), kind, frames, link.SentSecretFrames});
    if (++link.CommTraceIndex > LinkState::TraceLines - 1) link.CommTraceIndex = 0;
}

}  // namespace

void setTraceClock(std::function<QDateTime()> clock) { traceClock() = std::move(clock); }

void NoteSentRequest(const QString& request) {
    QStringView body(request);
    if (const qsizetype cr = body.indexOf(u'\r'); cr >= 0) body.truncate(cr);
    const qsizetype value = secretValueStart(body);
    if (value < 0 || value >= body.size()) return;
    const QString written = body.toString();
    // The meter echoes the register number without its leading zeros.
    const QString echoed = body.left(2).toString() +
                           QString::number(NumberText::wholeValue(body.mid(2, value - 3))) + u' ' +
                           body.mid(value).toString();
    QStringList& frames = KD7M::linkState().SentSecretFrames;
    for (const QString& frame : {written, echoed}) {
        if (frames.contains(frame)) continue;
        if (frames.size() >= MaxSecretFrames) frames.removeFirst();
        frames.append(frame);
    }
}

QString MaskSecrets(const QString& frames) { return MaskSecrets(frames, KD7M::linkState().SentSecretFrames); }

QString MaskSecrets(const QString& frames, const QStringList& secretFrames) {
    QString out = frames;  // shared until a character is masked
    const qsizetype n = frames.size();
    for (qsizetype pos = 0; pos < n;) {
        const qsizetype cr = frames.indexOf(u'\r', pos);
        const qsizetype bodyEnd = cr < 0 ? n : cr;
        qsizetype next = cr < 0 ? n : cr + 1;
        QStringView digits;
        if (cr >= 0 && next + 2 <= n && isUpperHex(frames[next]) && isUpperHex(frames[next + 1])) {
            digits = QStringView(frames).mid(next, 2);
            next += 2;
        }
        maskPiece(out, pos, QStringView(frames).mid(pos, bodyEnd - pos), cr >= 0, digits, secretFrames);
        pos = next;
    }
    return out;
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
