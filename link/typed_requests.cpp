/*
 * Checks text a person typed before it goes into a meter request or becomes a number. refusal and
 * numberRefusal only produce the reason text. fits and typedNumber show that reason in a warning
 * box, and write sends the request only after fits passes.
 */
#include "link/typed_requests.h"

#include <algorithm>

#include "link/frame_checks.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "platform/prompts.h"

namespace TypedRequests {
namespace {

const QString NothingSent = QStringLiteral(" Nothing was sent to the meter.");

// C0 controls below 0x20 and DEL count as control characters, so tab, CR and LF are all caught.
bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }

QString controlRefusal() {
    return QStringLiteral("The value may hold no line break, tab or other control character.") + NothingSent;
}

// The first character of `text` beyond plain ASCII, a surrogate pair whole.
QString firstNonAscii(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() <= 0x7f) continue;
        // A high surrogate takes its low partner with it, so the message names the whole character
        // rather than half of it.
        return text.mid(i, text[i].isHighSurrogate() ? 2 : 1);
    }
    return {};
}

void tell(const QString& reason) { Prompts::message(reason, Prompts::Buttons::Ok, Prompts::Icon::Warning); }

}  // namespace

QString refusal(const QString& requestStart, const QString& value) {
    // Checked with its closing carriage return, so that a value may not end in one either.
    if (!FrameChecks::IsSingleRequestText(value + u'\r')) {
        // The frame check failed. A control character is reported first; otherwise the first
        // non-ASCII character is named.
        if (std::any_of(value.begin(), value.end(), isControl)) return controlRefusal();
        return QStringLiteral("The value may hold only plain ASCII characters: \"%1\" is not one.")
                   .arg(firstNonAscii(value)) +
               NothingSent;
    }
    // The closing carriage return counts as one character of the request.
    const int room = FrameChecks::MaxFrameLength - int(requestStart.size()) - 1;
    // Example: a request start of 5 characters leaves MaxFrameLength - 6 characters for the value.
    if (value.size() > room)
        return QStringLiteral("The value is too long for the meter: it takes at most %1 characters.")
                   .arg(room) +
               NothingSent;
    return {};
}

bool fits(const QString& requestStart, const QString& value) {
    const QString reason = refusal(requestStart, value);
    if (reason.isEmpty()) return true;
    tell(reason);
    return false;
}

bool write(const QString& requestStart, const QString& value, QString& reply) {
    // Cleared first, so a refused request also leaves reply empty.
    reply.clear();
    if (!fits(requestStart, value)) return false;
    KD7M::SendCommandAndPause(requestStart + value + u'\r', reply);
    return true;
}

QString numberRefusal(const QString& answer) {
    // Control characters are caught here before the number parser sees the text, giving the same
    // message as a refused request.
    if (std::any_of(answer.begin(), answer.end(), isControl)) return controlRefusal();
    return NumberFormat::typedNumberRefusal(answer);
}

std::optional<double> typedNumber(const QString& answer) {
    if (const QString reason = numberRefusal(answer); !reason.isEmpty()) {
        tell(reason);
        return std::nullopt;
    }
    // Reached only when no reason was found, so the parser receives text that passed both checks.
    return NumberFormat::shownNumberValue(answer);
}

}  // namespace TypedRequests
