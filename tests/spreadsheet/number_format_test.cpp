/*
 * NumberFormat's rendering of numbers, dates, elapsed times and text is checked against tables of
 * value, code and expected output, run as parameterised gtest suites. A few single tests cover a
 * built-in format read from a workbook, rounding of seconds, the decimal separator, the cell text
 * limit and the date serial conversions. The PrintTo overloads sit beside their case types so that
 * gtest finds them and names each case by its value and code in failure output.
 */
#include "platform/spreadsheet/number_format.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "crafted_workbooks.h"
#include "platform/spreadsheet/date_serial.h"
#include "platform/spreadsheet/xlsx_reader.h"

using namespace Spreadsheet;

namespace {

struct NumberCase {
    double value;
    const char* code;
    const char* shown;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.value << " in \"" << c.code << '"'; }

class NumberFormatCases : public ::testing::TestWithParam<NumberCase> {};

// This test runs every NumberCase suite. A comma ending the digits divides by 1,000 per comma:
// 1234567890 under "0,," becomes 1234.56789 and rounds to 1235. In "#,##0," the inner comma also
// groups, so 1234567 gives 1,235.
TEST_P(NumberFormatCases, RendersNumber) {
    const NumberCase& c = GetParam();
    // Elapsed codes carry rounded seconds upward, so 25:59:59.6 shows as 26:00:00. 2958465.99999
    // is 86399.136 seconds into 9999-12-31 and shows 23:59:59. 2958465.999999 rounds to 86400
    // seconds, which is the next day, past the calendar, so it shows ########.
    EXPECT_EQ(NumberFormat::renderNumber(c.value, QString::fromUtf8(c.code)), QString::fromUtf8(c.shown))
        << c.value << " in " << c.code;
}

// Worked cases: "0.##" keeps the point even with no decimals, so 2 gives "2."; 1.25 under "0.0"
// rounds up to 1.3; -0.0001 rounded to two places shows no minus; and a third section is taken for
// zero. 1.7976931348623157e308, the largest double, shows as 1.8E+312 under "%%", four places up.
INSTANTIATE_TEST_SUITE_P(
    Patterns, NumberFormatCases,
    ::testing::Values(NumberCase{2, "0.##", "2."}, NumberCase{0, "0.##", "0."},
                      NumberCase{1.25, "0.0", "1.3"}, NumberCase{-1000000000, "0.0", "-1000000000.0"},
                      NumberCase{99.6, "0", "100"}, NumberCase{0.5, "#.##", ".5"}, NumberCase{7, "00", "07"},
                      NumberCase{1234567.891, "#,##0.00", "1,234,567.89"}, NumberCase{0.256, "0%", "26%"},
                      NumberCase{-0.0001, "0.00", "0.00"}, NumberCase{5, "0.00;(0.00)", "5.00"},
                      NumberCase{-5, "0.00;(0.00)", "(5.00)"}, NumberCase{0, "0;-0;\"zero\"", "zero"},
                      NumberCase{12.5, "\"$\"0.00", "$12.50"}, NumberCase{12.5, "0.0\\ \"kg\"", "12.5 kg"},
                      NumberCase{1234.5, "0.00E+00", "1.23E+03"}, NumberCase{12, "General", "12"},
                      NumberCase{1.0 / 3, "General", "0.333333333"},
                      NumberCase{-1000000000, "General", "-1000000000"},
                      NumberCase{123456789012.0, "General", "1.23457E+11"},
                      NumberCase{0.1 + 0.2, "General", "0.3"}, NumberCase{45, "", "45"},
                      // A "%" moves the point of the digits: the largest numbers cannot overflow.
                      NumberCase{0.125, "0%", "13%"}, NumberCase{0.0125, "0.0%", "1.3%"},
                      NumberCase{1e307, "0.00E+00%", "1.00E+309%"},
                      NumberCase{1.7976931348623157e308, "0.0E+0%%", "1.8E+312%%"},
                      NumberCase{-2.5e307, "0.00E+00%", "-2.50E+309%"},
                      NumberCase{5e-324, "0.00E+00", "4.94E-324"},
                      NumberCase{5e-324, "0.00E+00%", "4.94E-322%"}));

// A comma that ends the digits divides by 1,000; one among them groups.
INSTANTIATE_TEST_SUITE_P(ThousandsDivided, NumberFormatCases,
                         ::testing::Values(NumberCase{1500, "0,", "2"},
                                           NumberCase{1234567, "#,##0,", "1,235"},
                                           NumberCase{1234567890, "0,,", "1235"},
                                           NumberCase{12345, "0.0,", "12.3"},
                                           NumberCase{2500000, "0.0,,\\ \"M\"", "2.5 M"},
                                           NumberCase{-1234567, "#,##0,;(#,##0,)", "(1,235)"}));

struct DateCase {
    const char* code;
    const char* shown;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << '"' << c.code << '"'; }

class DateFormatCases : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFormatCases, RendersDateTime) {
    // Every code renders the same moment, 21:05:07 on 3 March 2024, and each must also be
    // recognised as a date code. h gives 21 on a 24-hour clock, while AM/PM turns it into 9 PM.
    const double serial = serialFromDateTime(QDateTime(QDate(2024, 3, 3), QTime(21, 5, 7)));
    EXPECT_EQ(NumberFormat::renderNumber(serial, QString::fromUtf8(GetParam().code)),
              QString::fromUtf8(GetParam().shown));
    EXPECT_TRUE(NumberFormat::isDateFormat(QString::fromUtf8(GetParam().code)));
}

INSTANTIATE_TEST_SUITE_P(Codes, DateFormatCases,
                         ::testing::Values(DateCase{"m/d/yy h:mm:ss", "3/3/24 21:05:07"},
                                           DateCase{"mm/dd/yy h:mm:ss", "03/03/24 21:05:07"},
                                           DateCase{"dd mmmm yyyy", "03 March 2024"},
                                           DateCase{"h:mm AM/PM", "9:05 PM"}, DateCase{"mmm-yy", "Mar-24"}));

// Elapsed times count whole hours, minutes or seconds past a day; a number
// that no day of the calendar holds shows the cell's overflow text.
INSTANTIATE_TEST_SUITE_P(
    ElapsedAndOutOfCalendar, NumberFormatCases,
    ::testing::Values(NumberCase{1.5, "[h]:mm:ss", "36:00:00"}, NumberCase{1.5, "[mm]:ss", "2160:00"},
                      NumberCase{1.5, "[ss]", "129600"}, NumberCase{1.5, "[H]:MM:SS", "36:00:00"},
                      NumberCase{0.25, "[hh]:mm", "06:00"}, NumberCase{0, "[h]:mm:ss", "0:00:00"},
                      NumberCase{(10 * 3600 + 30 * 60 + 59) / 86400.0, "[h]:mm", "10:30"},
                      NumberCase{(25 * 3600 + 59 * 60 + 59.6) / 86400.0, "[h]:mm:ss", "26:00:00"},
                      NumberCase{-0.5, "[h]:mm", "########"}, NumberCase{1e300, "[h]:mm:ss", "########"},
                      NumberCase{3000000, "yyyy-mm-dd", "########"},
                      NumberCase{1e300, "m/d/yy h:mm:ss", "########"}, NumberCase{-1, "m/d/yy", "########"},
                      NumberCase{2958465, "yyyy-mm-dd", "9999-12-31"},
                      NumberCase{2958465.99999, "yyyy-mm-dd h:mm:ss", "9999-12-31 23:59:59"},
                      NumberCase{2958465.999999, "yyyy-mm-dd h:mm:ss", "########"},
                      NumberCase{2958466, "yyyy-mm-dd", "########"}));

TEST(NumberFormat, BuiltInElapsedHoursOfAWorkbookRender) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("elapsed.xlsx"));
    // Style 1 carries numFmtId 46, a built-in id with no numFmt entry in the styles. The read must
    // mark the cell as a date-time and resolve the id to a code that shows 1.5 days as 36 elapsed
    // hours.
    ASSERT_TRUE(CraftedWorkbooks::CraftedWorkbook(path)
                    .sheet(R"(<sheetData><row r="1"><c r="A1" s="1"><v>1.5</v></c></row></sheetData>)")
                    .part("xl/styles.xml", "<styleSheet " + CraftedWorkbooks::kMainNamespace +
                                               R"(><cellXfs><xf/><xf numFmtId="46"/></cellXfs></styleSheet>)")
                    .write());
    const Result<WorkbookSnapshot> book = XlsxReader::read(path);
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const Cell* cell = book->sheets[0].cells.find(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->kind, ValueKind::DateTime);
    EXPECT_EQ(NumberFormat::render(*cell, book->styles[std::size_t(cell->style)].numberFormat),
              QStringLiteral("36:00:00"));
}

TEST(NumberFormat, MorningHoursHaveNoLeadingZeroInTheCellPattern) {
    const double serial = serialFromDateTime(QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7, 600)));
    // Seconds are rounded as shown, not cut.
    EXPECT_EQ(NumberFormat::renderNumber(serial, QStringLiteral("m/d/yy h:mm:ss")),
              QStringLiteral("3/3/24 9:05:08"));
}

TEST(NumberFormat, TellsDateCodesFromNumberCodes) {
    EXPECT_FALSE(NumberFormat::isDateFormat(QStringLiteral("General")));
    EXPECT_FALSE(NumberFormat::isDateFormat(QStringLiteral("0.00E+00")));
    // Letters inside quotes are literal text, so the d of "day" does not make this a date code.
    EXPECT_FALSE(NumberFormat::isDateFormat(QStringLiteral("\"day\" 0")));
}

TEST(NumberFormat, TextShowsThroughItsSection) {
    Cell text{ValueKind::Text, 0, 0, QStringLiteral("Flow")};
    EXPECT_EQ(NumberFormat::render(text, QStringLiteral("General")), QStringLiteral("Flow"));
    EXPECT_EQ(NumberFormat::render(text, QStringLiteral("0.00")), QStringLiteral("Flow"));
    // General and number codes leave text unchanged, while an @ places the text between the quoted
    // brackets.
    EXPECT_EQ(NumberFormat::render(text, QStringLiteral("\"[\"@\"]\"")), QStringLiteral("[Flow]"));
}

TEST(NumberFormat, ATextRepeatedByItsCodeStopsAtWhatACellHolds) {
    const Cell text{ValueKind::Text, 0, 0, QString(kMaxCellText, u'x')};
    // Three @ signs would give three times kMaxCellText characters, so the result is cut to
    // kMaxCellText.
    EXPECT_EQ(NumberFormat::render(text, QStringLiteral("@@@")).size(), kMaxCellText);
}

TEST(NumberFormat, UsesTheGivenDecimalSeparator) {
    // The given separator replaces the point in both fixed-code and General output.
    EXPECT_EQ(NumberFormat::renderNumber(1.5, QStringLiteral("0.00"), QLatin1Char(',')),
              QStringLiteral("1,50"));
    EXPECT_EQ(NumberFormat::renderNumber(0.25, QStringLiteral("General"), QLatin1Char(',')),
              QStringLiteral("0,25"));
}

TEST(DateSerial, RoundTripsToTheMillisecond) {
    const QDateTime when(QDate(2024, 3, 3), QTime(9, 5, 7, 123));
    // A date-time converted to a serial and back must come out equal, down to the millisecond.
    EXPECT_EQ(dateTimeFromSerial(serialFromDateTime(when)), when);
    EXPECT_DOUBLE_EQ(serialFromDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
}

TEST(DateSerial, ASerialPastTheYear9999HasNoDate) {
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(dateTimeFromSerial(serialFromDateTime(last)), last);
    // The last millisecond of 9999 still round-trips. 2958466, the first serial of the following
    // day, and serials far out in either direction give an invalid QDateTime.
    for (const double serial : {3000000.0, 1e300, -1e300, 2958466.0})
        EXPECT_FALSE(dateTimeFromSerial(serial).isValid()) << serial;
}

}  // namespace
