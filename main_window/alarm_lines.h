#pragma once

#include <QString>
#include <array>

// What the four alarm lines of the main window show for a reply to "R 106".
struct AlarmLines {
    enum class Colour { Unchanged, Black, Red };

    static constexpr int LineCount = 4;

    bool replied = false;  // false: only line 0 changes, to "No response"
    std::array<QString, LineCount> lines{};
    Colour firstLineColour = Colour::Unchanged;

    // `replied` false for a read without reply.
    static AlarmLines fromReply(bool replied, const QString& reply);
    // The text of one bit of the alarm word (0-15).
    static QString bitText(int bit);
};
