/*
 * Tests for the text helpers that split a line on tabs and find the nth occurrence of a substring,
 * and for the program's version text. Field and occurrence numbers are 1-based. Out-of-range field
 * numbers settle on the first or the last field, and a failed search gives 0.
 */
#include <gtest/gtest.h>

#include "link/app_version_text.h"
#include "link/text_fields.h"

namespace {

// Any number at or below 1 gives the first field, and any number past the count gives the last.
// Both 5 and the largest int return "c" from "a\tb\tc".
TEST(TabFields, PickTheNthFieldAndStayOnTheLast) {
    const QString line = "a\tb\tc";
    struct Case {
        int n;
        const char* field;
    } cases[] = {{-1, "a"}, {0, "a"}, {1, "a"}, {2, "b"}, {3, "c"}, {5, "c"}, {2147483647, "c"}};
    for (const Case& c : cases) EXPECT_EQ(Timer_wait::GetTabField(line, c.n), c.field) << c.n;
    // A line with no tab is its only field, so every field number returns the whole line.
    for (int n : {1, 2, 7}) EXPECT_EQ(Timer_wait::GetTabField("no tab here", n), "no tab here");
    EXPECT_EQ(Timer_wait::GetTabField(" x \t\ty", 2), "");  // fields are not trimmed, empty ones count
    EXPECT_EQ(Timer_wait::GetTabField(" x \t\ty", 1), " x ");
}

// Field 2 of the first line is "abc", padded with six spaces to width 9. A 12-character field is
// longer than the width and comes back whole.
TEST(TabFields, PaddedToTheWidthButNeverCut) {
    EXPECT_EQ(Globals::GetTabFieldPadded("1\tabc\t3", 2, 9), "abc      ");
    EXPECT_EQ(Globals::GetTabFieldPadded("1\tabcdefghijkl", 2, 9), "abcdefghijkl");
    EXPECT_EQ(Globals::GetTabFieldPadded("abc", 1, 0), "abc");
}

// In "R 23 V1.2" the spaces sit at positions 2 and 5. A third space does not exist, so the result
// is 0.
TEST(InStrNth, FindsTheNthOccurrenceOverlappingAndExact) {
    struct Case {
        const char* find;
        int n;
        const char* text;
        int at;
    } cases[] = {
        {" ", 2, "R 23 V1.2", 5},   {" ", 3, "R 23 V1.2", 0}, {" ", 1, "R 23 V1.2", 2},
        {"aa", 2, "aaa", 2},                              // occurrences overlap
        {"aa", 3, "aaa", 0},        {"v", 1, "V1.2", 0},  // exact case
        {" ", 0, "R 23", 0},        {" ", -4, "R 23", 0},     {"x", 1, "", 0},
        {"", 1, "abc", 0},  // an empty text to find is found nowhere
        {"", 2147483647, "abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + "/" + std::to_string(c.n) + "/" + c.text);
        EXPECT_EQ(Timer_wait::InStrNth(QString::fromLatin1(c.find), c.n, QString::fromLatin1(c.text)), c.at);
    }
}

// The expected text is the whole title, so any change to its wording or numbers fails here.
TEST(AppVersionText, PutsTheRevisionRightBehindTheMinor) {
    EXPECT_EQ(Globals::GetAppVersionText(), "Meradyn Q31x/Q32x Version 3.10");
}

}  // namespace
