/*
 * Runs the 24-hour log report against the emulated meter and checks the spreadsheet it fills and
 * the PDF it writes. The meter gets one sending per day, "U 0" to "U 39", and each reply becomes a
 * row in one of two side-by-side blocks. The other tests silence the meter for day 1 and make the
 * PDF path unwritable. Every test checks that the run goes on, reports what failed, turns live
 * polling back on and hides the wait notice.
 */
#include "link/number_format.h"
#include "link/number_text.h"
#include "reports/log_reports.h"
#include "tests/reports/report_fixture.h"

namespace {

class Tot24ReportTest : public ReportTest {
  protected:
    void run() { Reports::Display_24hrs_log(*mainWindow); }
};

TEST_F(Tot24ReportTest, PutsFortyDaysIntoTwoBlocks) {
    watchPollingDuringExchanges();
    bool noticeShown = false;
    // The timer only fires while run() processes events, so noticeShown turns true only if the
    // wait notice was visible while a command was busy.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (link().CommandBusy && !mainWindow->Text_please_wait->isHidden()) noticeShown = true;
    });
    look.start(1);
    {
        ScriptedPrompts prompts;  // asks nothing
        run();
    }
    const auto asked = sendingsStartingWith("U ");
    ASSERT_EQ(asked.size(), 40u);
    EXPECT_EQ(asked.front(), "U 0");
    EXPECT_EQ(asked.back(), "U 39");
    ASSERT_TRUE(viewer.sheet);
    EXPECT_EQ(viewer.text("D18"), "(SCF)");
    EXPECT_EQ(viewer.dateCellStyle.numberFormat, "mm/dd/yy h:mm:ss");
    for (int day = 1; day <= 40; ++day) {
        // The expected cells come from the emulator's own reply for that day. Its first 17
        // characters go to the date column. The leading number of its last space-separated field,
        // formatted adaptively, goes to the total column.
        const std::string record = meter.value("U " + std::to_string(day - 1));
        const QString total = Globals::FormatAdaptive(
            NumberText::leadingNumberValue(QString::fromStdString(record.substr(record.rfind(' ')))));
        // Days 1 to 20 fill rows 20 to 39 starting at column 2, and days 21 to 40 fill the same
        // rows starting at column 8. So day 1 lands in B20, day 21 in H20 and day 40 in row 39.
        const int row = day <= 20 ? 19 + day : day - 1;
        const int column = day <= 20 ? 2 : 8;
        EXPECT_EQ(viewer.sheet->text(row, column), QString("Day %1:").arg(day));
        EXPECT_EQ(viewer.sheet->text(row, column + 1), QString::fromStdString(record.substr(0, 17))) << day;
        EXPECT_EQ(viewer.sheet->text(row, column + 2), total) << day;
    }
    EXPECT_TRUE(pdfText(pdfPath("KD7M_24hrs_log")).contains("Day 40:"));
    EXPECT_TRUE(noticeShown);
    EXPECT_FALSE(pollingWasOnDuringAnExchange());
    EXPECT_TRUE(link().LivePollingEnabled);
    EXPECT_TRUE(mainWindow->Text_please_wait->isHidden());
}

TEST_F(Tot24ReportTest, DayWithoutReplyKeepsItsRowAndTheReadingGoesOn) {
    Timer_wait::units().CurrentTotalUnit.clear();  // before the first read-out
    // Four sends each for the login, the serial number and day 1.
    meter.setFault(MeterEmulator::Fault::Silent, 3 * 4);
    ScriptedPrompts prompts;
    prompts.answerMessage("1 of the 40 days got no fitting reply within their 4 tries");
    run();
    ASSERT_TRUE(viewer.sheet);
    // D18 shows the unit in parentheses, and it is empty here because the unit was cleared before
    // the run.
    EXPECT_EQ(viewer.text("D18"), "()");
    EXPECT_EQ(viewer.text("B20"), "Day 1:");
    EXPECT_EQ(viewer.text("C20"), "");
    EXPECT_EQ(viewer.text("D20"), Globals::FormatAdaptive(0));
    EXPECT_EQ(viewer.text("C21"), QString::fromStdString(meter.value("U 1").substr(0, 17)));
    // Sendings fold retries into the sending they repeat, so 40 still holds. Requests count each
    // of day 1's four tries.
    EXPECT_EQ(sendingsStartingWith("U ").size(), 40u);
    EXPECT_GE(requestsStartingWith("U 0").size(), 4u) << "day 1 was asked four times";
}

TEST_F(Tot24ReportTest, PdfFailureIsReportedAndPollingComesBack) {
    // A directory made at the PDF's path keeps the report from writing the file there.
    ASSERT_TRUE(QDir().mkpath(pdfPath("KD7M_24hrs_log")));
    ScriptedPrompts prompts;
    prompts.answerMessage("Error detected in creating the PDF for 24 hours Log");
    run();
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(link().LivePollingEnabled);
    EXPECT_TRUE(mainWindow->Text_please_wait->isHidden());
}

}  // namespace
