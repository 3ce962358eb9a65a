/*
 * Runs Reports::Display_event_log from start to end against the fixture's meter emulator. The
 * range prompts are answered by script, and the test then checks the "W n" requests, the sheet
 * cells and the PDF. The request number is the start record minus one: start "1" sends "W 0", and
 * start "100" sends "W 99". Reading stops after the requested count, at the record that holds no
 * date, or at the record that gets no fitting reply, and the report is still exported. Several
 * tests also check that live polling stays off during each exchange and is switched back on
 * afterwards.
 */
#include "link/kd7m.h"
#include "link/number_format.h"
#include "reports/log_reports.h"
#include "tests/reports/report_fixture.h"

namespace {

class EventReportTest : public ReportTest {
  protected:
    // Answers the count prompt first and the start prompt second, then any message the test
    // expects. It keeps every prompt shown so that tests can check default texts and titles.
    void run(const QString& count, const QString& start) {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter number of records to read", count);
        prompts.answerInput("Enter Event starting record number (1-5000)", start);
        for (const QString& message : expectedMessages) prompts.answerMessage(message);
        Reports::Display_event_log(*mainWindow);
        prompts_ = prompts.seen();
    }
    std::vector<ScriptedPrompts::Seen> prompts_;
    // Filled by a test before run(), for messages such as the one naming the record that got no
    // reply.
    QStringList expectedMessages;
};

TEST_F(EventReportTest, ReadsUpToTheEndOfTheLogAndDecodesEachRecord) {
    watchPollingDuringExchanges();
    run("50", "1");

    // Exactly the two range prompts, each with its default text, and no message, because reading
    // to the log's end is no failure.
    ASSERT_EQ(prompts_.size(), 2u);
    EXPECT_EQ(prompts_[0].defaultText, "50");
    EXPECT_EQ(prompts_[1].defaultText, "1");
    EXPECT_EQ(prompts_[0].title, Prompts::programTitle());
    // Records 1 to 12 are numbers 0 to 11; number 12 holds no record and ends the report.
    const auto asked = sendingsStartingWith("W ");
    // Twelve records plus the request for number 12, whose reply has no date and ends the reading.
    ASSERT_EQ(asked.size(), 13u);
    EXPECT_EQ(asked.front(), "W 0");
    EXPECT_EQ(asked.back(), "W 12");

    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_events_log")});
    ASSERT_TRUE(viewer.sheet);
    // The header labels sit in column C of rows 10 to 14, with the serial number in D14. Records
    // start at row 20: column B holds the record number, C the date and time with its trailing
    // blank, and D the decoded sentence. Record 12 lands in row 31 and row 32 stays empty.
    for (const auto& [cell, text] : std::vector<std::pair<const char*, QString>>{
             {"C10", "Date/Time:"},
             {"C12", "Firmware Version:"},
             {"C14", "Meter Serial Number:"},
             {"D14", "31C-04127"},
             {"B20", "1"},
             {"C20", "03/02/26 09:12:05 "},
             {"D20", "Cutoff set to " + Globals::FormatAdaptive(0.5)},
             {"D22", "Gas set to Mix"},
             {"D29", "Power Up"},
             {"B31", "12"},
             {"B32", ""}})
        EXPECT_EQ(viewer.text(cell), text) << cell;

    const QString pdf = pdfText(pdfPath("KD7M_events_log"));
    EXPECT_TRUE(pdf.contains("Cutoff set to")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("Power Up"));
    // Exchanges did happen while they were watched, and polling was off during every one of them.
    EXPECT_GT(exchangesWatched(), 0);
    EXPECT_FALSE(pollingWasOnDuringAnExchange());
    EXPECT_TRUE(link().LivePollingEnabled);
    EXPECT_TRUE(mainWindow->Text_please_wait->isHidden());
}

TEST_F(EventReportTest, NumbersRowsFromTheStartRecord) {
    // W 102 is set but never asked for: a count of 3 from record 100 sends only 99 to 101.
    for (int n : {99, 100, 101, 102}) meter.setValue("W " + std::to_string(n), "03/02/26 09:00:00 29 1");
    run("3", "100");
    EXPECT_EQ(sendingsStartingWith("W "), (std::vector<std::string>{"W 99", "W 100", "W 101"}));
    // Rows are numbered from the start record, so row 20 shows 100 and row 22 shows 102.
    EXPECT_EQ(viewer.text("B20"), "100");
    EXPECT_EQ(viewer.text("B22"), "102");
    EXPECT_EQ(viewer.text("B23"), "");
}

TEST_F(EventReportTest, CountOfZeroReadsNothingButStillMakesTheReport) {
    // With a count of 0 no record is requested, yet the PDF opens with its header filled in.
    run("0", "1");
    EXPECT_TRUE(sendingsStartingWith("W ").empty());
    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_events_log")});
    EXPECT_EQ(viewer.text("D14"), "31C-04127");
}

TEST_F(EventReportTest, EmptyStartAnswerStartsBeforeTheFirstRecord) {
    // An empty start answer sends "W -1". The report then ends on that record with zero rows and
    // says so in this message.
    expectedMessages << "Record 0 got no fitting reply within its 4 tries: the report holds 0 records.";
    run("1", "");
    const auto asked = sendingsStartingWith("W ");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "W -1");
}

TEST_F(EventReportTest, EmptyCountAnswerDoesNothing) {
    {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter number of records to read", "");
        Reports::Display_event_log(*mainWindow);
    }
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(viewer.opened.isEmpty());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<Spreadsheet::SheetWindow*>(w)) << "a spreadsheet window was opened";
    EXPECT_TRUE(link().LivePollingEnabled);
}

TEST_F(EventReportTest, CountBeyondARecordNumberIsRefused) {
    ScriptedPrompts prompts;
    // A count that no record number can reach is refused with a message before anything is sent.
    prompts.answerInput("Enter number of records to read", "1e12");
    prompts.answerMessage("Record numbers must lie between");
    Reports::Display_event_log(*mainWindow);
    EXPECT_TRUE(received().empty());
}

TEST_F(EventReportTest, AnotherWindowsTimerCannotTakeARecordsReply) {
    // A timer of another window that, as every timer handler, skips its turn
    // while an exchange holds the link.
    int foreign = 0;
    // Started with a zero interval, this timer fires at every turn of the event loop while the
    // report waits. The test then requires that it managed to send while no exchange held the
    // link, and that the 13 record requests and the last row came out unchanged.
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        if (link().CommandBusy) return;
        QString reply;
        KD7M::SendCommand("R 0\r", reply);
        ++foreign;
    });
    other.start(0);
    run("50", "1");
    other.stop();
    EXPECT_GT(foreign, 0);
    EXPECT_EQ(sendingsStartingWith("W ").size(), 13u);
    EXPECT_EQ(viewer.text("B31"), "12");
}

TEST_F(EventReportTest, MeterGoneMidRunEndsWithTheRowsRead) {
    QTimer unplug;
    // Silences the meter once a single request starting with "W 3" has been seen, so the run ends
    // part way through.
    QObject::connect(&unplug, &QTimer::timeout, [this] {
        if (requestsStartingWith("W 3").size() == 1) meter.setFault(MeterEmulator::Fault::Silent);
    });
    unplug.start(0);
    // Only part of the message is given, because the record named in it depends on when the fault
    // takes effect.
    expectedMessages << " got no fitting reply within its 4 tries";
    run("50", "1");
    // The rows read before the silence are still exported, row 32 stays empty, and polling comes
    // back on.
    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_events_log")});
    EXPECT_EQ(viewer.text("B20"), "1");
    EXPECT_EQ(viewer.text("B32"), "");
    EXPECT_TRUE(link().LivePollingEnabled);
}

}  // namespace
