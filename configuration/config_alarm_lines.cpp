/*
 * Turns the meter's reply to the alarm read into six display lines plus overflow text. fromReply
 * checks three cases in order: no reply, the two no-alarm forms, and a value that is not a whole
 * number from 0 to 65535. Each of these fills only the first line. Otherwise it walks the sixteen
 * bits from lowest to highest, filling the lines in order and appending later texts to `surplus`.
 * bitText supplies each bit's wording.
 */
#include "configuration/config_alarm_lines.h"

#include "link/number_format.h"
#include "link/number_text.h"

namespace {

constexpr int BitCount = 16;
constexpr int Channel2Bit = 11;
constexpr double HighestWord = 65535;

// Indexed by bit number; entry 11 stays empty because bitText builds that text itself from what
// channel 2 carries.
constexpr std::array<const char*, BitCount> BitTexts{
    "System Initializing",
    "Flow over high limit",
    "Flow below low limit",
    "Temperature over high limit",
    "Temperature below low limit",
    "Sensor out of range",
    "Gas mix error",
    "Check settings",
    "In simulation mode",
    "Frequency output out of range",
    "4-20 mA flow rate out of range",
    "",
    "Meter Busy",
    "Sensor Bridge Shutdown",
    "Database Error",
    "Error with Total",
};

}  // namespace

QString ConfigAlarmLines::bitText(int bit, bool channel2CarriesTemp) {
    // A bit outside 0..15 gives an empty string rather than reading past the table.
    if (bit < 0 || bit >= BitCount) return {};
    if (bit == Channel2Bit)
        return QStringLiteral("4-20 mA ") + (channel2CarriesTemp ? "temperature" : "flow rate") +
               " out of range";
    return QString::fromLatin1(BitTexts[bit]);
}

ConfigAlarmLines ConfigAlarmLines::fromReply(bool replied, const QString& reply, bool channel2CarriesTemp) {
    ConfigAlarmLines result;
    if (!replied) {
        result.lines[0] = QStringLiteral("No response");
        return result;
    }
    if (reply == QStringLiteral("R 106 0") || reply.contains(QStringLiteral("None"))) {
        result.outcome = Outcome::NoAlarms;
        result.lines[0] = QStringLiteral("No alarms");
        return result;
    }
    // The text from index 5 on, so for "R 106 12" this is " 12", starting at the blank after the
    // register.
    const QStringView value = QStringView(reply).mid(5);
    // Text that is not numeric becomes -1, which the next check sends to the Unknown case.
    const double number = NumberFormat::isNumericText(value) ? NumberText::wholeValue(value) : -1;
    // A word outside the sixteen alarm bits is no alarm word the lines can tell.
    if (number < 0 || number > HighestWord) {
        result.outcome = Outcome::Unknown;
        result.lines[0] = QStringLiteral("Unknown alarm");
        return result;
    }
    result.outcome = Outcome::Alarms;
    result.word = static_cast<qint32>(number);
    // Example: word 6 sets bits 1 and 2, filling lines[0] with "Flow over high limit" and lines[1]
    // with "Flow below low limit"; the other four lines stay empty.
    int line = 0;
    for (int bit = 0; bit < BitCount; ++bit) {
        if (!(result.word & (1 << bit))) continue;
        const QString text = bitText(bit, channel2CarriesTemp);
        // With seven or more bits set, the seventh text onward goes into `surplus`, each separated
        // from the one before by a newline.
        if (line < LineCount)
            result.lines[line++] = text;
        else
            result.surplus += (result.surplus.isEmpty() ? "" : "\n") + text;
    }
    return result;
}
