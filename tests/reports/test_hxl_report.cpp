/*
 * Runs Reports::Display_HXL_log against the meter emulator with the same two range prompts as the
 * event report. Unlike the event report, it requests "Q n" from the start record itself, so start
 * 1 sends "Q 1". Each reply's date and time and its record type become text in row 19 plus the
 * record number. Three numeric fields are stored as numbers, which number() reads back. A
 * parameterised suite feeds single records to pin down how those fields are cut out of the reply
 * text, including the cases where a cell stays unwritten.
 */
#include <QFile>

#include "reports/log_reports.h"
#include "tests/reports/report_fixture.h"

namespace {

class HxlReportTest : public ReportTest {
  protected:
    // Answers the count prompt, then the start prompt, then any messages the test expects.
    void run(const QString& count, const QString& start) {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter number of records to read", count);
        prompts.answerInput("Enter Event starting record number (1-5000)", start);
        for (const QString& message : expectedMessages) prompts.answerMessage(message);
        Reports::Display_HXL_log(*mainWindow);
    }
    // The parsed reference is zero-based while sheet->value takes one-based row and column, hence
    // the +1. Any cell that holds no number reads as -1.
    double number(const QString& cell) const {
        auto rect = Spreadsheet::parseReference(cell);
        const Spreadsheet::Value v = viewer.sheet->value(rect->firstRow + 1, rect->firstColumn + 1);
        return std::holds_alternative<double>(v) ? std::get<double>(v) : -1;
    }
    QStringList expectedMessages;
};

TEST_F(HxlReportTest, ReadsEachRecordIntoItsRow) {
    watchPollingDuringExchanges();
    run("50", "1");
    const auto asked = sendingsStartingWith("Q ");
    ASSERT_EQ(asked.size(), 7u);  // six records, and number 7 ends the log
    EXPECT_EQ(asked.front(), "Q 1");
    ASSERT_TRUE(viewer.sheet);
    // The column headings are in row 19, from B to H, above the first record in row 20. Records 3
    // and 6 show an alarm record type and the last row.
    for (const auto& [cell, text] :
         std::vector<std::pair<const char*, QString>>{{"B19", "Rec Num:"},
                                                      {"C19", "Date/Time:"},
                                                      {"D19", "Rec Type:"},
                                                      {"F19", "Flow:"},
                                                      {"G19", "Temp:"},
                                                      {"H19", "DTot:"},
                                                      {"C10", "Date/time:"},
                                                      {"C14", "Meter Serial Number:"},
                                                      {"B20", "1"},
                                                      {"C20", "03/02/26 08:00:00 "},
                                                      {"D20", "HOURREC"},
                                                      {"D22", "ALRMREC"},
                                                      {"B25", "6"},
                                                      {"B26", ""}})
        EXPECT_EQ(viewer.text(cell), text) << cell;
    // The three numeric fields of record 1 are stored as numbers, not as text.
    EXPECT_DOUBLE_EQ(number("F20"), 125.43);
    EXPECT_DOUBLE_EQ(number("G20"), 71.62);
    EXPECT_DOUBLE_EQ(number("H20"), 125.4);
    EXPECT_TRUE(pdfText(pdfPath("KD7M_HXL_log")).contains("ALRMREC"));
    EXPECT_FALSE(pollingWasOnDuringAnExchange());
    EXPECT_TRUE(link().LivePollingEnabled);
}

// One reply text per case together with the type and the three numbers expected from it. The -1
// entries match number()'s fallback for a cell that holds no number.
struct FieldCase {
    const char* name;
    const char* record;  // after the date and time
    QString type;
    double flow, temperature, totalDifference;  // -1: the cell stays unwritten
};

class HxlFieldTest : public HxlReportTest, public ::testing::WithParamInterface<FieldCase> {};

// Record 1 gets the case's text after a fixed date prefix, and a count of 1 reads only that
// record.
TEST_P(HxlFieldTest, CutsTheFieldsOutOfTheRecord) {
    const FieldCase& c = GetParam();
    meter.setValue("Q 1", std::string("03/02/26 08:00:00 ") + c.record);
    run("1", "1");
    ASSERT_TRUE(viewer.sheet);
    EXPECT_EQ(viewer.text("B20"), "1");
    EXPECT_EQ(viewer.text("D20"), c.type);
    EXPECT_DOUBLE_EQ(number("F20"), c.flow);
    EXPECT_DOUBLE_EQ(number("G20"), c.temperature);
    EXPECT_DOUBLE_EQ(number("H20"), c.totalDifference);
}

// Field names play no part: "a:", "b:" and junk between the fields still yield all three values. A
// blank right after the last colon gives a total of 0, while a missing blank after the total
// leaves that cell unwritten. A "T:2" field leaves flow unwritten but keeps temperature and total,
// and a reply without a record type writes no type and no number.
INSTANTIATE_TEST_SUITE_P(
    Records, HxlFieldTest,
    ::testing::Values(
        FieldCase{"Plain", "HOURREC Flow:12.5 Temp:70.25 DTot:3.5 SCF", "HOURREC", 12.5, 70.25, 3.5},
        FieldCase{"AnyFiveCharactersBeforeAColon", "DAY_REC a:12.34ZZZZb:56.78!!!!c:9.5 ", "DAY_REC", 12.34,
                  56.78, 9.5},
        FieldCase{"BlankRightAfterTheLastColon", "HOURREC Flow:1 Temp:2 DTot: 3.5 SCF", "HOURREC", 1, 2, 0},
        FieldCase{"NoBlankAfterTheTotal", "HOURREC Flow:1 Temp:2 DTot:3.5", "HOURREC", 1, 2, -1},
        FieldCase{"FieldTooShortToCut", "HOURREC Flow:1 T:2 DTot:3.5 SCF", "HOURREC", -1, 2, 3.5},
        FieldCase{"NoRecordPart", "power fail", "", -1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HxlReportTest, CountOfZeroReadsNothing) {
    // A negative count is handled like zero: nothing is sent, yet the PDF is still made and
    // opened.
    run("-3", "1");
    EXPECT_TRUE(sendingsStartingWith("Q ").empty());
    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_HXL_log")});
}

TEST_F(HxlReportTest, WithoutTemplateTheRecordsAreReadAndTheOldPdfStays) {
    // Pointing the template folder at an empty temporary directory makes the PDF export fail. The
    // existing file at the PDF path, written by hand, shows that the failure leaves it untouched.
    QTemporaryDir empty;
    Reports::SetReportTemplateFolder(empty.path());
    // The Documents folder under the test home has to exist before the old PDF can be written
    // there.
    ASSERT_TRUE(QDir().mkpath(home.filePath("Documents")));
    QFile old(pdfPath("KD7M_HXL_log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous report");
    old.close();
    expectedMessages << "Error detected in creating the PDF for HXL Log";
    run("50", "1");
    // All seven records are still read before the export fails. No viewer opens, and polling and
    // the wait text are restored.
    EXPECT_EQ(sendingsStartingWith("Q ").size(), 7u);
    EXPECT_TRUE(viewer.opened.isEmpty());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the previous report");
    EXPECT_TRUE(link().LivePollingEnabled);
    EXPECT_TRUE(mainWindow->Text_please_wait->isHidden());
}

}  // namespace
