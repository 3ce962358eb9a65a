#include "link/secret_mask.h"

#include <algorithm>
#include <array>

#include "link/number_text.h"

namespace SecretMask {
namespace {

// The headers in which the meter echoes a password frame; a frame cut at its
// start may keep the end of one.
constexpr std::array<QStringView, 4> EchoHeaders = {u"R 24 ", u"S 24 ", u"R 42 ", u"S 42 "};
constexpr qsizetype MaxRegisterDigits = 4;

bool isUpperHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isUpperLetter(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isSecretRegister(double reg) { return reg == 24 || reg == 42; }

unsigned checksumOf(QStringView text) {
    unsigned x = 0;
    for (QChar c : text) x ^= c.unicode() & 0xff;
    return x;
}

// Whether `digits` (one or two characters) begin the checksum of a frame
// made of `head` and `rest`, its carriage return added.
bool checksumBegins(QStringView head, QStringView rest, QStringView digits) {
    const unsigned x = checksumOf(head) ^ checksumOf(rest) ^ u'\r';
    const QChar hex[] = {QLatin1Char("0123456789ABCDEF"[x / 16]), QLatin1Char("0123456789ABCDEF"[x % 16])};
    return !digits.isEmpty() && QStringView(hex, digits.size()) == digits;
}

// The register field of a frame whose letter stands at `at`: from two
// characters on up to the next blank or `end`.
struct Field {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool blankAfter = false;
};

Field fieldAt(QStringView t, qsizetype at, qsizetype end) {
    Field f{at + 2, at + 2, false};
    while (f.end < end && t[f.end] != u' ') ++f.end;
    f.blankAfter = f.end < end;
    return f;
}

bool plainDigits(QStringView t, const Field& f) {
    const qsizetype length = f.end - f.begin;
    if (length < 1 || length > MaxRegisterDigits) return false;
    return std::all_of(t.begin() + f.begin, t.begin() + f.end, isDigit);
}

double fieldValue(QStringView t, const Field& f) {
    return NumberText::wholeValue(t.mid(f.begin, f.end - f.begin));
}

// Which characters may stand before the blank of a password frame's header.
enum class HeaderLetter {
    Any,        // at the start of a piece, where the exchange reads any request's register
    UpperCase,  // inside a piece, where a cut frame's last character may join the next one
};

// Where the value of a password frame whose letter stands at `at` begins
// (`end` when it has no value), or -1 when none starts there. At the start of
// a piece the register is read as the exchange reads it; inside a piece only
// a plain register number counts. Where the blank after the number was lost
// ("R 42Pw"), the value begins right after its digits.
qsizetype secretValueAt(QStringView t, qsizetype at, qsizetype end, HeaderLetter letter) {
    if (at + 2 >= end || t[at + 1] != u' ') return -1;
    if (letter == HeaderLetter::UpperCase && !isUpperLetter(t[at])) return -1;
    const Field f = fieldAt(t, at, end);
    qsizetype digitsEnd = f.begin;
    while (digitsEnd < f.end && isDigit(t[digitsEnd])) ++digitsEnd;
    if (digitsEnd > f.begin && digitsEnd < f.end && t[digitsEnd] != u'.') {
        const double reg = NumberText::wholeValue(t.mid(f.begin, digitsEnd - f.begin));
        return isSecretRegister(reg) ? digitsEnd : -1;
    }
    if (f.end == f.begin || (letter != HeaderLetter::Any && !plainDigits(t, f))) return -1;
    if (!isSecretRegister(fieldValue(t, f))) return -1;
    return f.blankAfter ? f.end + 1 : end;
}

HeaderLetter letterAt(bool pieceStart) { return pieceStart ? HeaderLetter::Any : HeaderLetter::UpperCase; }

// Whether a frame starts at `at`: an upper-case letter, a blank and a
// register number of plain digits. What comes before it in a piece is the end
// of another frame or garbage.
bool frameStartsAt(QStringView t, qsizetype at, qsizetype end) {
    if (at + 2 >= end || t[at + 1] != u' ' || !isUpperLetter(t[at])) return false;
    return plainDigits(t, fieldAt(t, at, end));
}

bool headerAt(QStringView t, qsizetype at, qsizetype end, bool pieceStart) {
    return frameStartsAt(t, at, end) || secretValueAt(t, at, end, letterAt(pieceStart)) >= 0;
}

// The first header at or after `from` inside a piece, or `end`.
qsizetype nextHeader(QStringView t, qsizetype from, qsizetype end) {
    for (qsizetype at = from; at < end; ++at)
        if (headerAt(t, at, end, false)) return at;
    return end;
}

// What stands between two carriage returns (or the text's ends): the piece's
// characters [begin, end), and the checksum characters after its carriage
// return when two came.
struct Piece {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool hasCr = false;
    QStringView digits;
};

// Whether the frame at `at` echoes this request, or begins as its echo does
// where the text ends before the register number does.
bool echoes(QStringView t, qsizetype at, const Piece& piece, const RequestKey& key) {
    if (key.letter != t[at] || key.registerNumber < 0) return false;
    const Field f = fieldAt(t, at, piece.end);
    const bool cutInField = !piece.hasCr && !f.blankAfter;
    return key.registerNumber == fieldValue(t, f) ||
           (cutInField && QString::number(key.registerNumber).startsWith(t.mid(f.begin, f.end - f.begin)));
}

// Whether a frame starts at `at` that is taken for what it seems. While the
// meter's password is awaited only the echo of the request the text answers
// is: the password reply may come with another register's echo and sound
// checksum digits.
bool trustedFrameAt(QStringView t, qsizetype at, const Piece& piece, const TraceSecrets& secrets) {
    if (!frameStartsAt(t, at, piece.end)) return false;
    if (secrets.unknownValueAwaited) return echoes(t, at, piece, secrets.answering);
    if (!secrets.replyAwaited) return true;
    const auto& recent = secrets.recentRequests;
    return std::any_of(recent.begin(), recent.end(),
                       [&](const RequestKey& key) { return echoes(t, at, piece, key); }) ||
           checksumBegins(t.mid(at, piece.end - at), {}, piece.digits);
}

// The first header at or after `from` inside a piece that starts a password
// frame or a trusted one, or the piece's end.
qsizetype nextTrustedHeader(QStringView t, qsizetype from, const Piece& piece, const TraceSecrets& secrets) {
    for (qsizetype at = from; at < piece.end; ++at) {
        if (secretValueAt(t, at, piece.end, HeaderLetter::UpperCase) >= 0 ||
            trustedFrameAt(t, at, piece, secrets))
            return at;
    }
    return piece.end;
}

void maskRange(QString& out, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) out[i] = u'*';
}

// The characters of `body` (at `at` in the text) that stand for the value
// part of `frame`, when the body is the end of that frame (`endsAtCr`) or a
// part of it. False when no sent frame accounts for the body. Checksum digits
// that disagree do not count: they may be garbled.
bool maskSentFramePart(QString& out, qsizetype at, QStringView body, bool endsAtCr,
                       const QStringList& sentFrames) {
    if (body.isEmpty()) return false;
    for (const QString& frame : sentFrames) {
        const qsizetype valueStart = frame.indexOf(u' ', 2) + 1;
        qsizetype p = -1;
        if (endsAtCr) {
            if (!frame.endsWith(body)) continue;
            p = frame.size() - body.size();
        } else {
            p = frame.indexOf(body);
            while (p >= 0 && p + body.size() <= valueStart) p = frame.indexOf(body, p + 1);
            if (p < 0) continue;
        }
        maskRange(out, at + std::max<qsizetype>(valueStart - p, 0), at + body.size());
        return true;
    }
    return false;
}

// How many characters at the start of a cut frame are the end of a password
// echo's header, as its checksum digits show; 0 when they show none.
qsizetype checkedEchoHeaderOverlap(QStringView body, QStringView digits) {
    if (digits.isEmpty()) return 0;
    for (QStringView header : EchoHeaders) {
        for (qsizetype overlap = header.size() - 1; overlap > 0; --overlap) {
            if (body.startsWith(header.right(overlap)) &&
                checksumBegins(header.left(header.size() - overlap), body, digits))
                return overlap;
        }
    }
    return 0;
}

// The part of a piece before its first header: the end of a frame cut at its
// start, garbage, or both.
void maskHeadless(QStringView t, QString& out, const Piece& piece, qsizetype headlessEnd,
                  const TraceSecrets& secrets) {
    const QStringView body = t.mid(piece.begin, headlessEnd - piece.begin);
    const bool endsAtCr = piece.hasCr && headlessEnd == piece.end;
    if (!secrets.unknownValueAwaited &&
        maskSentFramePart(out, piece.begin, body, endsAtCr, secrets.sentFrames))
        return;
    if (!secrets.replyAwaited) return;
    const qsizetype kept = endsAtCr ? checkedEchoHeaderOverlap(body, piece.digits) : 0;
    maskRange(out, piece.begin + kept, headlessEnd);
}

// While a password reply is awaited, a frame whose checksum digits are wrong
// or missing may have lost the carriage return before the end of one: its
// value is masked.
void maskGarbledFrameValue(QStringView t, QString& out, const Piece& piece, qsizetype at,
                           const TraceSecrets& secrets) {
    if (!secrets.replyAwaited) return;
    const bool sound = piece.digits.size() == 2 ? checksumBegins(t.mid(at, piece.end - at), {}, piece.digits)
                                                : secrets.checksumOff;
    if (sound) return;
    const Field f = fieldAt(t, at, piece.end);
    if (f.blankAfter) maskRange(out, f.end + 1, piece.end);
}

// A sent password frame's end (its register's last digit, the blank and its
// value, or where the text ends a part of them) that another frame's value
// runs into.
void maskSentFrameEnd(QStringView t, QString& out, const Piece& piece, const QStringList& sentFrames) {
    const QStringView body = t.mid(piece.begin, piece.end - piece.begin);
    const bool cut = !piece.hasCr;
    for (const QString& frame : sentFrames) {
        const qsizetype from = frame.indexOf(u' ', 2) - 1;  // the register's last digit
        const QStringView end = QStringView(frame).mid(from);
        for (qsizetype length = cut ? 3 : end.size(); length <= end.size(); ++length) {
            if (length <= body.size() && body.endsWith(end.left(length))) {
                maskRange(out, piece.begin + body.size() - length + 2, piece.end);
                return;
            }
        }
    }
}

void maskPiece(QStringView t, QString& out, const Piece& piece, const TraceSecrets& secrets) {
    // A piece that starts as a password frame only by its register ("2 24 x")
    // may as well be the end of a frame cut at its start: both are masked.
    const qsizetype startValue = secretValueAt(t, piece.begin, piece.end, HeaderLetter::Any);
    if (startValue >= 0) maskRange(out, startValue, piece.end);
    const bool framed =
        trustedFrameAt(t, piece.begin, piece, secrets) || (startValue >= 0 && isUpperLetter(t[piece.begin]));
    const qsizetype first = framed ? piece.begin : nextTrustedHeader(t, piece.begin + 1, piece, secrets);
    if (first > piece.begin) maskHeadless(t, out, piece, first, secrets);
    for (qsizetype at = first; at < piece.end; at = nextTrustedHeader(t, at + 1, piece, secrets)) {
        const qsizetype value = secretValueAt(t, at, piece.end, letterAt(at == piece.begin));
        if (value >= 0) {
            maskRange(out, value, piece.end);
            return;
        }
    }
    if (first < piece.end) maskGarbledFrameValue(t, out, piece, first, secrets);
    maskSentFrameEnd(t, out, piece, secrets.sentFrames);
}

// Whether the hexadecimal characters after the carriage return at `cr` are
// the checksum of the frame that ends there, read from any of its possible
// starts: its own header, a password echo's header cut off, a sent frame.
bool isChecksumOfPieceBefore(QStringView t, const std::array<qsizetype, 2>& starts, qsizetype cr,
                             QStringView digits, const QStringList& sentFrames) {
    for (const qsizetype begin : starts) {
        if (begin < 0) continue;
        const QStringView body = t.mid(begin, cr - begin);
        const qsizetype first = headerAt(t, begin, cr, true) ? begin : nextHeader(t, begin + 1, cr);
        if (first < cr && checksumBegins(t.mid(first, cr - first), {}, digits)) return true;
        if (checkedEchoHeaderOverlap(body, digits) > 0) return true;
        for (const QString& frame : sentFrames)
            if (!body.isEmpty() && frame.endsWith(body) && checksumBegins(frame, {}, digits)) return true;
    }
    return false;
}

// A code sent in a login or a password write is masked wherever it stands,
// whatever register the frame around it names: a meter may echo another one.
void maskSentCodes(QStringView t, QString& out, const QStringList& sentFrames) {
    for (const QString& frame : sentFrames) {
        const QStringView code = QStringView(frame).mid(frame.indexOf(u' ', 2) + 1);
        if (code.isEmpty()) continue;
        for (qsizetype at = t.indexOf(code); at >= 0; at = t.indexOf(code, at + 1))
            maskRange(out, at, at + code.size());
    }
}

qsizetype hexCountAfter(QStringView t, qsizetype cr) {
    qsizetype count = 0;
    while (count < 2 && cr + 1 + count < t.size() && isUpperHex(t[cr + 1 + count])) ++count;
    return count;
}

}  // namespace

QString Masked(const QString& frames, const TraceSecrets& secrets) {
    QString out = frames;  // shared until a character is masked
    const QStringView t(frames);
    // Where the current piece may begin: after the checksum digits, and right
    // after the carriage return when those may be no digits at all.
    std::array<qsizetype, 2> starts = {0, -1};
    for (qsizetype pos = 0;;) {
        const qsizetype cr = t.indexOf(u'\r', pos);
        const qsizetype hex = cr < 0 ? 0 : hexCountAfter(t, cr);
        Piece piece{0, cr < 0 ? t.size() : cr, cr >= 0, hex == 2 ? t.mid(cr + 1, 2) : QStringView()};
        for (const qsizetype begin : starts) {
            if (begin < 0) continue;
            piece.begin = begin;
            maskPiece(t, out, piece, secrets);
        }
        if (cr < 0) break;
        const bool checksum =
            hex > 0 && isChecksumOfPieceBefore(t, starts, cr, t.mid(cr + 1, hex), secrets.sentFrames);
        starts = {cr + 1 + hex, hex > 0 && !checksum ? cr + 1 : -1};
        pos = cr + 1;
    }
    maskSentCodes(t, out, secrets.sentFrames);
    return out;
}

RequestHeader ReadRequestHeader(QStringView request) {
    RequestHeader header;
    if (const qsizetype cr = request.indexOf(u'\r'); cr >= 0) request.truncate(cr);
    if (request.isEmpty()) return header;
    header.letter = request[0];
    if (request.size() < 3 || request[1] != u' ') return header;
    const Field f = fieldAt(request, 0, request.size());
    header.registerNumber = NumberText::wholeValueAs<int>(request.mid(f.begin, f.end - f.begin)).value_or(-1);
    header.secret = isSecretRegister(fieldValue(request, f));
    if (f.blankAfter) header.valueStart = f.end + 1;
    return header;
}

QVarLengthArray<RequestKey, 4> WholeFrames(QStringView received, bool checksumOff) {
    QVarLengthArray<RequestKey, 4> keys;
    for (qsizetype at = 0; at < received.size();) {
        const qsizetype cr = received.indexOf(u'\r', at);
        if (cr < 0 || !frameStartsAt(received, at, cr)) break;
        const Field f = fieldAt(received, at, cr);
        if (!f.blankAfter) break;
        if (!checksumOff && (cr + 3 > received.size() ||
                             !checksumBegins(received.mid(at, cr - at), {}, received.mid(cr + 1, 2))))
            break;
        keys.append({received[at], static_cast<int>(fieldValue(received, f))});
        at = checksumOff ? cr + 1 : cr + 3;
    }
    return keys;
}

}  // namespace SecretMask
