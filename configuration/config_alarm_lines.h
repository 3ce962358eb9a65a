#pragma once

#include <QString>
#include <array>

// What the configuration window's six alarm lines show for a reply to "R 106".
struct ConfigAlarmLines {
    static constexpr int LineCount = 6;
    enum class Outcome { NoReply, NoAlarms, Unknown, Alarms };

    Outcome outcome = Outcome::NoReply;
    std::array<QString, LineCount> lines{};
    QString surplus;  // the texts of set bits beyond the sixth line, one a line
    qint32 word = 0;

    // `replied` false for a read without reply; `channel2CarriesTemp` when the
    // channel-2 selector shows "Temp".
    static ConfigAlarmLines fromReply(bool replied, const QString& reply, bool channel2CarriesTemp);
    static QString bitText(int bit, bool channel2CarriesTemp);
};
