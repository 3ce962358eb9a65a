/*
 * Checks the register reads the link offers on top of its request and reply exchange: a numeric
 * value, a whole number within an int, display text shaped by a display item's pattern and unit,
 * and auto-formatted text. Each test sets values and faults on an emulated meter, reads through
 * Timer_wait, and inspects the result, the requests sent, the shared link counters and any
 * question shown. The free tests pin NumberText's parsing of a leading number and its range checks
 * on whole values by target type. NoValueNumber is what ReadRegisterValue returns when no value
 * came back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "link/comm_trace.h"
#include "link/meter_units.h"
#include "link/number_text.h"
#include "link/register_reads.h"
#include "link/startup_tables.h"
#include "tests/support/meter_link_fixture.h"
#include "tests/support/retries.h"
#include "tests/support/scripted_prompts.h"

namespace {

using Fault = MeterEmulator::Fault;
using Prompts::Answer;
using Timer_wait::NoValueNumber;

class RegisterReadsTest : public MeterLinkTest {
  protected:
    // The C locale keeps '.' as the separator unless a test picks German. Tables and units are
    // rebuilt because display text depends on both.
    void SetUp() override {
        MeterLinkTest::SetUp();
        QLocale::setDefault(QLocale::c());
        Globals::resetTables();
        Globals::InitTables();
        Timer_wait::resetUnits();
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        Timer_wait::resetUnits();
        MeterLinkTest::TearDown();
    }

    // The request lines as the meter got them, checksum digits dropped.
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const std::string& raw : received()) lines.push_back(raw.substr(0, raw.find('\r')));
        return lines;
    }

    // Builds the exact question text, with the register number and the run of blanks, that the
    // scripted prompts must match.
    static QString nanQuestion(int reg) {
        return "Invalid value detected (NaN), Index =" + QString::number(reg) +
               "     Do you want to disable Nan Detect ?";
    }
};

// The value is the leading number after the second blank of the reply, so "-7.5e2 units" gives
// -750 and "abc" gives 0. An empty field, a reply without a value field, or no reply at all gives
// NoValueNumber.
TEST_F(RegisterReadsTest, ValueIsTheNumberAfterTheSecondBlank) {
    struct Case {
        const char* stored;
        Fault fault;
        double value;
    } cases[] = {
        {"125.43", Fault::None, 125.43},
        {"-7.5e2 units", Fault::None, -750},
        {"abc", Fault::None, 0},           // a value that spells no number
        {"", Fault::None, NoValueNumber},  // "R 0 " and nothing after
        {"125.43", Fault::NoValue,
         NoValueNumber},  // "R 0": the exchange takes no reply without a value field
        {"125.43", Fault::Silent, NoValueNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored + std::string(c.fault == Fault::None ? "" : " with a fault"));
        meter.setValue("R 0", c.stored);
        meter.setFault(c.fault);
        EXPECT_DOUBLE_EQ(Timer_wait::ReadRegisterValue(0), c.value);
        // The fault is cleared so the next case starts from a working meter.
        meter.setFault(Fault::None);
    }
    // This read sends the register number unpadded, as "R 12", whereas ReadRegisterText sends "R
    // 022". LastReply holds the whole reply line.
    meter.setValue("R 12", "71.62");
    meter.clearRequests();
    Timer_wait::ReadRegisterValue(12);
    EXPECT_EQ(Retries::folded(requestLines()), (std::vector<std::string>{"R 12"}));
    EXPECT_EQ(link().LastReply, "R 12 71.62");
}

// No reply, or a value outside int, gives nullopt. A value within range is rounded half to even
// (2.5 gives 2), and a non-number gives 0.
TEST_F(RegisterReadsTest, AWholeNumberOutsideAnIntIsAFailedRead) {
    const struct {
        const char* stored;
        std::optional<int> value;
    } cases[] = {
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1e10", std::nullopt},
        {"2.5", 2},  // halves to even
        {"abc", 0},
    };
    for (const auto& c : cases) {
        meter.setValue("R 17", c.stored);
        EXPECT_EQ(Timer_wait::ReadWholeNumber("R 017\r"), c.value) << c.stored;
    }
    meter.setFault(Fault::Silent);
    EXPECT_EQ(Timer_wait::ReadWholeNumber("R 017\r"), std::nullopt);
}

// Each target type checks its own range. The qint64 maximum passes through a double as 2^63, which
// is past the maximum. The minimum, -2^63, is exact in a double and is kept.
TEST(WholeValueAs, EveryTypeKeepsToItsOwnRange) {
    EXPECT_EQ(NumberText::wholeValueAs<qint16>(u"32767"), 32767);
    EXPECT_EQ(NumberText::wholeValueAs<qint16>(u"32768"), std::nullopt);
    EXPECT_EQ(NumberText::wholeValueAs<quint16>(u"65535"), 65535);
    EXPECT_EQ(NumberText::wholeValueAs<quint16>(u"-1"), std::nullopt);
    EXPECT_EQ(NumberText::wholeValueAs<qint64>(u"9223372036854775807"), std::nullopt);  // 2^63 as a double
    EXPECT_EQ(NumberText::wholeValueAs<qint64>(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
}

// Leading blanks are skipped, then an optional sign, digits, an optional point and an exponent
// only if digits follow it. Reading stops at the first other character, '\r' included, and text
// with no number gives 0. Seventeen digits give the nearest double.
TEST(LeadingNumberValue, WholeNumbersAndTheFormsAroundThem) {
    struct Case {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"59", 59},
        {u"  022 x", 22},
        {u"7\r62", 7},
        {u"123456789012345", 123456789012345.0},
        {u"12345678901234567", 12345678901234567.0},  // more digits than a whole double holds
        {u"12.5", 12.5},
        {u"12.", 12},
        {u"12e3", 12000},
        {u"12E+2", 1200},
        {u"12e", 12},
        {u"12ex", 12},
        {u"-12", -12},
        {u"+12", 12},
        {u"1 2", 1},
        {u"", 0},
        {u"x12", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberText::leadingNumberValue(c.text), c.value)
            << QString::fromUtf16(c.text).toStdString();
    // wholeValue rounds half to even: 24.5 gives 24 and 41.6 gives 42.
    EXPECT_EQ(NumberText::wholeValue(u"24.5"), 24);
    EXPECT_EQ(NumberText::wholeValue(u"41.6"), 42);
}

// Each "NaN" reply asks a yes/no question. Answering No leaves detection on, and the read gives 0
// either way. After Yes, NanDetectDisabled is set and no further question comes, not even from
// ReadRegisterText.
TEST_F(RegisterReadsTest, NanQuestionIsAskedUntilYes) {
    meter.setValue("R 0", "NaN");
    ScriptedPrompts prompts;
    prompts.answerMessage(nanQuestion(0), Answer::No).answerMessage(nanQuestion(0), Answer::Yes);
    EXPECT_DOUBLE_EQ(Timer_wait::ReadRegisterValue(0), 0);
    EXPECT_FALSE(link().NanDetectDisabled);
    EXPECT_DOUBLE_EQ(Timer_wait::ReadRegisterValue(0), 0);
    EXPECT_TRUE(link().NanDetectDisabled);
    Timer_wait::ReadRegisterValue(0);                      // asks no more
    EXPECT_EQ(Timer_wait::ReadRegisterText(0, 0), "0. ");  // nor here; "NaN" is shown as a number
    ASSERT_EQ(prompts.seen().size(), 2u);
    EXPECT_EQ(prompts.seen()[0].text, nanQuestion(0));
    EXPECT_EQ(prompts.seen()[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(prompts.seen()[0].title, "Meradyn Q31x/Q32x");
    // A NaN reply adds nothing to CommErrorCount beyond the waits that failed.
    EXPECT_EQ(link().CommErrorCount, failedWaits()) << "a NaN is no failed exchange";
}

// The text is the value in the item's pattern, then the unit its kind selects. Row 0 with "0.###"
// takes 125.4305 to 125.431 plus the current flow unit. Items of kind none get no blank, while
// own-text items get one even when their text is empty. Registers with "%s" format come back as
// received, after a blank.
TEST_F(RegisterReadsTest, DisplayTextTakesTheItemsPatternAndUnit) {
    Timer_wait::ReadMeterUnits();  // SCFM, Deg F, Psia
    struct Case {
        int reg;
        int item;
        const char* stored;
        const char* shown;
    } cases[] = {
        {0, 0, "125.4305", "125.431 SCFM"},
        {20, 8, "15234.8", "15234.8 SCF"},
        {12, 10, "71.62", "71.6 Deg F"},
        {21, 14, "812.34", "812.3 "},          // own unit of register row 14: none
        {101, 15, "300.25", "300.3"},          // " Kelvin" stands with no unit kind
        {117, 16, "1.23456", "1.2346 "},       // own unit of register row 16, not the item's "Volt"
        {9, 11, "12.5", "12.5"},               // no pattern: the general form
        {23, 0, "Q32x V6.10", " Q32x V6.10"},  // a text register as it came
        {34, 0, "31C-04127", " 31C-04127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        meter.setValue("R " + std::to_string(c.reg), c.stored);
        EXPECT_EQ(Timer_wait::ReadRegisterText(c.reg, c.item), c.shown);
    }
    meter.clearRequests();
    // Display reads pad the register number to three digits.
    Timer_wait::ReadRegisterText(22, 0);
    EXPECT_EQ(requestLines(), (std::vector<std::string>{"R 022"}));
}

// A silent meter and a reply without a value field both give "no_resp/" for text and "0.00000" for
// auto format.
TEST_F(RegisterReadsTest, DisplayTextOfFailedReads) {
    meter.setFault(Fault::Silent);
    EXPECT_EQ(Timer_wait::ReadRegisterText(0, 0), "no_resp/");
    EXPECT_EQ(Timer_wait::ReadRegisterAutoFormat(0, 0), "0.00000");
    meter.setFault(Fault::NoValue);  // the exchange takes no reply without a value field
    EXPECT_EQ(Timer_wait::ReadRegisterText(0, 0), "no_resp/");
    EXPECT_EQ(Timer_wait::ReadRegisterAutoFormat(0, 0), "0.00000");
}

// Each numeric read of a "Nan" reply adds one error and shows "<count>: Nan" in the main window's
// error box. failedWaits() covers waits that timed out on a busy machine.
TEST_F(RegisterReadsTest, NanSpelledByTheMeterIsShownAndCounted) {
    meter.setFault(Fault::Nan);
    ScriptedPrompts prompts;  // "Nan" is not "NaN": no question
    // Each "Nan" counts one error besides the waits that a busy machine let time out.
    EXPECT_EQ(Timer_wait::ReadRegisterText(0, 0), "NaN");
    EXPECT_EQ(link().CommErrorCount, 1 + failedWaits());
    EXPECT_EQ(mainWindow->Text_comm_error->text(), QString::number(link().CommErrorCount) + ": Nan");
    EXPECT_EQ(Timer_wait::ReadRegisterAutoFormat(12, 10), "0.00000");
    EXPECT_EQ(link().CommErrorCount, 2 + failedWaits());
    EXPECT_EQ(mainWindow->Text_comm_error->text(), QString::number(link().CommErrorCount) + ": Nan");
    // A text register shows the reply as it came and counts nothing.
    EXPECT_EQ(Timer_wait::ReadRegisterText(23, 0), " Nan");
    EXPECT_EQ(link().CommErrorCount, 2 + failedWaits());
}

// Large values lose decimals (15234.8 gives 15235 and 1234.56 gives 1234.6), while 0.25 and -3 are
// padded to five decimals. No unit is appended.
TEST_F(RegisterReadsTest, AutoFormatByMagnitudeWithoutUnit) {
    Timer_wait::ReadMeterUnits();
    struct Case {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"15234.8", "15235"}, {"1234.56", "1234.6"}, {"125.43", "125.43"}, {"71.6", "71.6"},
        {"5.5", "5.5"},       {"0.25", "0.25000"},   {"-3", "-3.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        meter.setValue("R 0", c.stored);
        EXPECT_EQ(Timer_wait::ReadRegisterAutoFormat(0, 0), c.shown);
    }
}

// Displayed text takes ',' under German, both with a pattern and in auto format, while the meter's
// '.' still parses correctly.
TEST_F(RegisterReadsTest, RegionalSeparatorShowsAndReadsBack) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Timer_wait::ReadMeterUnits();
    meter.setValue("R 0", "125.4305");
    EXPECT_EQ(Timer_wait::ReadRegisterText(0, 0), "125,431 SCFM");
    EXPECT_EQ(Timer_wait::ReadRegisterAutoFormat(0, 0), "125,43");
    meter.setValue("R 0", "1.5");
    EXPECT_DOUBLE_EQ(Timer_wait::ReadRegisterValue(0), 1.5);  // replies always use "."
}

}  // namespace
