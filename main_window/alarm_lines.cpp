/*
 * Turns the meter's reply to the status read into up to four alarm lines and a colour for the
 * first line. There are four cases: no reply, a no-alarm reply, a reply that is no 16-bit word,
 * and an alarm word. The set bits of an alarm word are listed from bit 0 upward.
 */
#include "main_window/alarm_lines.h"

#include <cmath>

namespace {

constexpr std::array<const char*, 16> BitTexts{
    "System Initializing",
    "Flow is over high limit",
    "Flow is below low limit",
    "Temperature is over high limit",
    "Temperature is below low limit",
    "Sensor is out of range",
    "Gas mix is not 100%",
    "Check settings",
    "In simulation mode",
    "Frequency output is out of range",
    "4-20 mA flow rate is out of range",
    "4-20 mA Channel 2 is out of range",
    "Meter is Busy",
    "Sensor Bridge Shutdown",
    "Corrupted Database Error",
    "Error Detected with Total",
};

// A text that, apart from blanks around it, spells one number as a whole.
bool numericText(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

}  // namespace

QString AlarmLines::bitText(int bit) {
    // A bit outside 0-15 gives an empty text.
    if (bit < 0 || bit >= int(BitTexts.size())) return {};
    return QString::fromLatin1(BitTexts[bit]);
}

AlarmLines AlarmLines::fromReply(bool replied, const QString& reply) {
    AlarmLines result;
    result.replied = replied;
    if (!replied) {
        result.lines[0] = QStringLiteral("No response");
        return result;
    }
    // Only the exact text "R 106 0" counts as zero here; any reply naming None counts as no alarms
    // too.
    if (reply == QStringLiteral("R 106 0") || reply.contains(QStringLiteral("None"))) {
        result.lines[0] = QStringLiteral("No alarms");
        result.firstLineColour = Colour::Black;
        return result;
    }
    result.firstLineColour = Colour::Red;
    double value = 0.0;
    // A 16-bit word holds 0-65535; anything else is no alarm word the meter can send.
    const bool isWord =
        numericText(reply.mid(5), value) && std::round(value) >= 0 && std::round(value) <= 0xFFFF;
    if (!isWord) {
        result.lines[0] = QStringLiteral("Unknown alarm");
        return result;
    }
    // The value is rounded to the nearest whole number before its bits are read, matching the
    // range check above.
    const auto word = static_cast<unsigned>(std::llround(value));
    int line = 0;
    for (int bit = 0; bit < 16 && line < LineCount; ++bit) {
        if (word & (1u << bit)) result.lines[line++] = bitText(bit);
    }
    return result;
}
