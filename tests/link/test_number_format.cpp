/*
 * Pins NumberFormat's text conversions, running once under the C locale and once under German, so
 * each expectation holds with both '.' and ',' as the decimal separator. Patterns built from '0',
 * '#' and '.' shape display text, and an empty pattern gives a general form that switches to
 * exponent notation. Other helpers parse typed text, refuse text that yields no sendable number,
 * and put the meter's '.' into typed numbers. The magnitude-based pattern choosers in Timer_wait
 * and Globals are checked here too, because their output feeds the same formatter.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "link/number_format.h"

// Defined at global scope beside QString, so googletest finds it and prints QString operands of
// failed comparisons as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Pins the regional settings: "." or "," as the decimal separator.
class NumberFormatTest : public ::testing::TestWithParam<QLocale::Language> {
  protected:
    // Each parameter sets the process-wide default locale. TearDown restores C so that later
    // suites see '.' again.
    void SetUp() override { QLocale::setDefault(QLocale(GetParam(), QLocale::AnyTerritory)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // The expected text with the regional separator in place of ".".
    static QString regional(QString text) { return text.replace(u'.', QLocale().decimalPoint()); }
};

// German is used because its decimal separator is ',', which exercises every regional path.
INSTANTIATE_TEST_SUITE_P(Locales, NumberFormatTest, ::testing::Values(QLocale::C, QLocale::German));

// '0' forces a digit and '#' shows one only when it is needed. The '.' is shown even with no
// decimals ("2."). "#" shows nothing for 0, and "#.0" gives ".5". A value of 9.96 with "0.#"
// rounds up to "10." and loses its decimal. A value of -0.04 rounds to zero and drops the minus.
// 1e20 is written out in full, without an exponent.
TEST_P(NumberFormatTest, PatternsShowDigitsAndPointAsTheyAsk) {
    struct Case {
        double value;
        const char* pattern;
        const char* shown;  // with "." for the regional separator
    } cases[] = {
        {2, "0.##", "2."},
        {0, "0.##", "0."},
        {5, "00", "05"},
        {123, "00", "123"},
        {3, "0000", "0003"},
        {5, "0.00", "5.00"},
        {71.62, "0.0", "71.6"},
        {0, "0.00000", "0.00000"},
        {0, "#", ""},
        {0.5, "#.0", ".5"},
        {9.96, "0.#", "10."},
        {20000, "0.", "20000."},
        {1e20, "0", "100000000000000000000"},
        {1.0 / 3, "0.##########", "0.3333333333"},
        {-3.25, "0.#", "-3.3"},
        {-0.04, "0.#", "0."},  // rounds to zero: no minus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
        EXPECT_EQ(NumberFormat::format(c.value, QString::fromLatin1(c.pattern)), regional(c.shown));
    }
}

// Values are first taken to 15 significant digits, then rounded half away from zero. That is why
// 125.4305 and 2.675, both slightly below their decimal value in binary, still round up.
TEST_P(NumberFormatTest, PatternsRoundHalvesAwayFromZeroAtFifteenDigits) {
    struct Case {
        double value;
        const char* pattern;
        const char* shown;
    } cases[] = {
        {2.5, "0", "3"},
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {0.125, "0.##", "0.13"},
        {-0.125, "0.##", "-0.13"},
        {125.4305, "0.###", "125.431"},  // 125.43049999... in binary, 125.4305 at 15 digits
        {2.675, "0.00", "2.68"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(NumberFormat::format(c.value, QString::fromLatin1(c.pattern)), regional(c.shown));
    }
}

// The general form keeps up to 15 significant digits (1/3 gives fifteen 3s). It writes plain
// digits from 0.0001 up to values below 1e15. Outside that range it uses an exponent with a sign
// and at least two digits, such as "1E-05" or "2.5E+300". generalText must agree with format on an
// empty pattern.
TEST_P(NumberFormatTest, EmptyPatternGivesTheGeneralForm) {
    struct Case {
        double value;
        const char* shown;
    } cases[] = {
        {2.5, "2.5"},
        {0.5, "0.5"},
        {0, "0"},
        {-1000000000, "-1000000000"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345, "123456789012345"},
        {1e14, "100000000000000"},
        {120500, "120500"},
        {1e15, "1E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {2.5e300, "2.5E+300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(NumberFormat::format(c.value, u""), regional(c.shown));
        EXPECT_EQ(NumberFormat::generalText(c.value), regional(c.shown));
    }
}

// Expectations are not passed through regional(): the text always uses '.', starts with a blank
// for non-negative values or a minus otherwise, and drops the zero before the point (".05").
TEST_P(NumberFormatTest, SignedNumberTextIgnoresTheRegionalSeparator) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {2.5, " 2.5"},  {-0.5, "-.5"},          {0, " 0"},        {12, " 12"},
        {0.05, " .05"}, {-123.456, "-123.456"}, {1e20, " 1E+20"}, {1.0 / 3, " .333333333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberFormat::signedNumberText(c.value), c.text);
    }
}

// The whole text, apart from surrounding blanks or tabs, must be one number: an optional sign,
// digits with an optional point, and an exponent only if digits follow it. So "1e" and "e5" fail.
TEST_P(NumberFormatTest, NumericTextIsOneWholeNumberWithEitherPoint) {
    const QString point = QLocale().decimalPoint();
    for (QString yes : {"12", " 12 ", "-1.5", "+.5", "5.", "1e3", "1.5E-3", "\t3 "}) {
        EXPECT_TRUE(NumberFormat::isNumericText(yes)) << yes.toStdString();
        EXPECT_NE(NumberFormat::shownNumberValue(yes), 0.0) << yes.toStdString();
    }
    for (QString no : {"", " ", ".", "-", "1e", "12a", "1 2", "1.2.3", "e5", "0x10", "--1"}) {
        EXPECT_FALSE(NumberFormat::isNumericText(no)) << no.toStdString();
    }
    // The regional separator is accepted as well as '.', and reads back as the same value.
    EXPECT_TRUE(NumberFormat::isNumericText("1" + point + "5"));
    EXPECT_DOUBLE_EQ(NumberFormat::shownNumberValue("1" + point + "5"), 1.5);
}

// A text is refused when its leading number overflows a double. The value decides, not the digit
// count: "1000e306" and "0.0001e313" are both 1e309. Underflow such as "1e-999" reads as 0 and is
// allowed. "1e" counts as 1, and trailing words are ignored.
TEST_P(NumberFormatTest, ATypedNumberTooLargeForANumberIsRefused) {
    // Too large: their leading-number value would be 0.
    for (const QString& huge :
         QStringList{"1e999", " -1e400 ", "+2e308", "1000e306", "0.0001e313", "1e99999999999999999999",
                     "1" + QString(400, u'0'), regional("1.5e999"), "1e999 SCFM"}) {
        EXPECT_FALSE(NumberFormat::typedNumberRefusal(huge).isEmpty()) << huge.toStdString();
        EXPECT_EQ(NumberFormat::shownNumberValue(huge), 0.0) << huge.toStdString();
    }
    // Within range or too small to hold (0): nothing to refuse here.
    for (const QString& fine :
         QStringList{"1e308", "-1.7976931348623157e308", "1e-999", "0e999", "0.0001e-400", "12",
                     regional("1.5"), "1e", "0.000" + QString(400, u'0') + "1e300"}) {
        EXPECT_TRUE(NumberFormat::typedNumberRefusal(fine).isEmpty()) << fine.toStdString();
    }
    // The message quotes the text with its surrounding blanks trimmed. tooLargeRefusal gives the
    // same message for an overflowing number.
    EXPECT_EQ(NumberFormat::typedNumberRefusal(u" 1e999 "),
              "\"1e999\" is out of range: the number is too large. Nothing was sent to the meter.");
    EXPECT_EQ(NumberFormat::tooLargeRefusal(u"1e999"), NumberFormat::typedNumberRefusal(u"1e999"));
}

// Text with no leading number is refused, "nan" and "inf" included, yet tooLargeRefusal stays
// empty for it.
TEST_P(NumberFormatTest, ATypedTextThatDoesNotBeginWithANumberIsRefused) {
    for (const QString& none : QStringList{"abc", "nan", "inf", "-", ".", "+", "-.", "e5", " ", "SCFM 12",
                                           QString(QLocale().decimalPoint())}) {
        EXPECT_FALSE(NumberFormat::typedNumberRefusal(none).isEmpty()) << none.toStdString();
        EXPECT_TRUE(NumberFormat::tooLargeRefusal(none).isEmpty()) << "stands for 0 in a gas box";
    }
    // Its leading number goes out: the rest of the text does not count.
    for (const QString& leading : QStringList{"12 SCFM", " -.5", "+3", "5abc", "0", "5.", regional("1.5x")})
        EXPECT_TRUE(NumberFormat::typedNumberRefusal(leading).isEmpty()) << leading.toStdString();
    // The refusal message also quotes the trimmed text.
    EXPECT_EQ(NumberFormat::typedNumberRefusal(u" abc "),
              "\"abc\" is not a number. Nothing was sent to the meter.");
}

// Only the separator is swapped for '.', and surrounding blanks are kept. Text that is not one
// number comes back untouched, so "1,5,3" is not altered under either locale.
TEST_P(NumberFormatTest, ATypedTextForTheMeterGetsAPointOnlyWhenItIsANumber) {
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(NumberFormat::withMeterPoint("12" + point + "5"), "12.5");
    EXPECT_EQ(NumberFormat::withMeterPoint(" -2" + point + "25 "), " -2.25 ");
    EXPECT_EQ(NumberFormat::withMeterPoint("1.5"), "1.5");
    EXPECT_EQ(NumberFormat::withMeterPoint("1,5,3"), "1,5,3") << "no number: as typed";
    EXPECT_EQ(NumberFormat::withMeterPoint("abc"), "abc");
}

// Unlike signedNumberText, this form uses the regional separator and puts no blank before
// non-negative values, while still dropping the leading zero (".25").
TEST_P(NumberFormatTest, ShownSignedTextHasTheRegionalSeparatorAndNoBlankForTheSign) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{-0.5, "-.5"}, {12, "12"}, {0, "0"}, {9876.543, "9876.543"}, {0.25, ".25"}};
    for (const Case& c : cases) EXPECT_EQ(NumberFormat::shownSignedText(c.value), regional(c.text));
}

// A trailing unit is ignored, text with no leading number reads as 0, and formatted output reads
// back to its value.
TEST_P(NumberFormatTest, ShownTextReadsBackToItsNumber) {
    EXPECT_DOUBLE_EQ(NumberFormat::shownNumberValue(regional("12.5 SCFM")), 12.5);
    EXPECT_DOUBLE_EQ(NumberFormat::shownNumberValue(u"no_resp/"), 0.0);
    EXPECT_DOUBLE_EQ(NumberFormat::shownNumberValue(NumberFormat::format(-0.0625, u"0.####")), -0.0625);
}

// Lower bounds are inclusive. Exactly 0 gives "0", and negatives or values below 0.1 give "". From
// 0.1 up there are five decimals, four from 1, three from 10, two from 100 and one from 1000, and
// from 10000 up there are none.
TEST_P(NumberFormatTest, PatternByMagnitudeHasInclusiveThresholds) {
    struct Case {
        double value;
        const char* pattern;
    } cases[] = {
        {0, "0"},      {-5, ""},      {0.05, ""},      {0.1, "0.00000"}, {0.99, "0.00000"}, {1, "0.0000"},
        {10, "0.000"}, {100, "0.00"}, {999.9, "0.00"}, {1000, "0.0"},    {10000, "0"},      {1e9, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(Timer_wait::FormatForMagnitude(c.value), c.pattern);
    }
    // The empty pattern leaves the general form to the caller's formatting.
    EXPECT_EQ(NumberFormat::format(0.05, Timer_wait::FormatForMagnitude(0.05)), regional("0.05"));
}

// Bounds are exclusive, so 10000 still takes the one-optional-decimal pattern and shows a trailing
// point. Decimals grow as the magnitude shrinks: 1234.56 keeps one, 50.123456 four, 5.1234567 five
// and 0.000512345678912 nine.
TEST_P(NumberFormatTest, AdaptiveFormatHasExclusiveThresholds) {
    struct Case {
        double value;
        const char* shown;
    } cases[] = {
        {20000, "20000."},  // a trailing point
        {10000, "10000."},  // "0.#", no digit to show
        {1234.56, "1234.6"},
        {50.123456, "50.1235"},  // up to four decimals
        {50, "50."},
        {5.1234567, "5.12346"},
        {0.0005, "0.0005"},  // up to nine decimals
        {0.000512345678912, "0.000512346"},
        {0, "0."},
        {-3.25, "-3.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(Globals::FormatAdaptive(c.value), regional(c.shown));
    }
}

}  // namespace
