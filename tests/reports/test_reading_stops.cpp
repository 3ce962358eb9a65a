#include "link/number_format.h"
#include "reports/report_buttons.h"
#include "tests/reports/report_fixture.h"

namespace {

using Fault = MeterEmulator::Fault;

// Faults that leave a record without an answer through all four sends.
const Fault unanswered[] = {Fault::Silent, Fault::BadChecksum};

class ReadingStopsTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        Reports::InstallReportOpeners(*mainWindow);
    }

    // Clicks the button with the record range answered and, when given, the
    // message that must follow the report.
    void click(QPushButton* button, const QString& expectedMessage = {}) {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter number of records to read", "50");
        prompts.answerInput("Enter Event starting record number (1-5000)", "1");
        if (!expectedMessage.isEmpty()) prompts.answerMessage(expectedMessage);
        button->click();
        EXPECT_TRUE(prompts.allAnswered());
        seen_ = prompts.seen();
    }

    std::vector<ScriptedPrompts::Seen> seen_;
};

TEST_F(ReadingStopsTest, AnEventRecordWithoutAnswerEndsTheReportWithAWord) {
    for (Fault fault : unanswered) {
        meter.setFaultFor("W 3", fault);  // record 4
        click(mainWindow->Command_event_log,
              "The meter stopped answering at record 4: the report holds 3 records.");
        EXPECT_GE(requestsStartingWith("W 3").size(), 4u) << "four sends of record 4";
        EXPECT_TRUE(sendingsStartingWith("W 4").empty()) << int(fault);
        // The message comes after the export: the PDF was opened first, and holds the three records.
        ASSERT_EQ(viewer.opened.size(), 1) << int(fault);
        EXPECT_EQ(seen_.back().kind, ScriptedPrompts::Seen::Kind::Message);
        EXPECT_EQ(viewer.text("B22"), "3");
        EXPECT_EQ(viewer.text("B23"), "");
        const QString pdf = pdfText(pdfPath("KD7M_events_log"));
        EXPECT_TRUE(pdf.contains("Gas set to Mix")) << pdf.toStdString();  // record 3
        EXPECT_FALSE(pdf.contains("Pct CH4")) << pdf.toStdString();        // record 4
        EXPECT_TRUE(link().LivePollingEnabled);
        meter.setFaultFor("W 3", Fault::None);
        meter.clearRequests();
        viewer.opened.clear();
    }
}

TEST_F(ReadingStopsTest, AMeterSilentHalfWayGivesTheRowsReadAndSaysWhere) {
    QTimer unplug;
    QObject::connect(&unplug, &QTimer::timeout, [this] {
        if (!requestsStartingWith("W 5").empty()) meter.setFault(Fault::Silent);
    });
    unplug.start(0);
    ScriptedPrompts prompts;
    prompts.answerInput("Enter number of records to read", "50");
    prompts.answerInput("Enter Event starting record number (1-5000)", "1");
    prompts.answerMessage("The meter stopped answering at record ");
    mainWindow->Command_event_log->click();
    unplug.stop();
    ASSERT_TRUE(prompts.allAnswered());
    // The record the meter went silent on follows the rows read, as the message names them.
    int rows = 0;
    while (!viewer.text(QString("B%1").arg(20 + rows)).isEmpty()) ++rows;
    EXPECT_GE(rows, 5);
    EXPECT_EQ(prompts.seen().back().text,
              QString("The meter stopped answering at record %1: the report holds %2 records.")
                  .arg(rows + 1)
                  .arg(rows));
    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_events_log")});
}

TEST_F(ReadingStopsTest, AnHxlRecordWithoutAnswerEndsTheReportWithAWord) {
    for (Fault fault : unanswered) {
        meter.setFaultFor("Q 2", fault);
        click(mainWindow->Command_hxl_log,
              "The meter stopped answering at record 2: the report holds 1 record.");
        EXPECT_EQ(viewer.text("B20"), "1");
        EXPECT_EQ(viewer.text("B21"), "");
        EXPECT_TRUE(pdfText(pdfPath("KD7M_HXL_log")).contains("HOURREC"));
        meter.setFaultFor("Q 2", Fault::None);
        viewer.opened.clear();
    }
}

TEST_F(ReadingStopsTest, ALateRecordIsReadAndItsNeighboursStayInTheirRows) {
    meter.setFaultFor("W 3", Fault::Late);
    meter.setFaultFor("Q 3", Fault::Late);
    click(mainWindow->Command_event_log);  // to the log's end: no message
    for (int n = 0; n <= 11; ++n)
        EXPECT_EQ(viewer.text(QString("C%1").arg(20 + n)),
                  QString::fromStdString(meter.value("W " + std::to_string(n)).substr(0, 18)))
            << "record " << n + 1;
    EXPECT_EQ(viewer.text("B32"), "");
    click(mainWindow->Command_hxl_log);
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(viewer.text(QString("C%1").arg(19 + r)),
                  QString::fromStdString(meter.value("Q " + std::to_string(r)).substr(0, 18)))
            << "record " << r;
}

TEST_F(ReadingStopsTest, DaysWithoutAnswerAreCountedAfterTheDailyReport) {
    meter.setFaultFor("U 4", Fault::Silent);
    meter.setFaultFor("U 24", Fault::BadChecksum);
    meter.setFaultFor("U 9", Fault::Late);  // answered, only late
    ScriptedPrompts prompts;
    prompts.answerMessage("The meter did not answer for 2 of the 40 days");
    mainWindow->Command_tot24_log->click();
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(viewer.opened.size(), 1);
    // Their rows stay: the label, no date and the total of an empty reply.
    EXPECT_EQ(viewer.text("B24"), "Day 5:");
    EXPECT_EQ(viewer.text("C24"), "");
    EXPECT_EQ(viewer.text("D24"), Globals::FormatAdaptive(0));
    EXPECT_EQ(viewer.text("H24"), "Day 25:");
    EXPECT_EQ(viewer.text("I24"), "");
    EXPECT_EQ(viewer.text("C29"), QString::fromStdString(meter.value("U 9").substr(0, 17)));
    EXPECT_TRUE(pdfText(pdfPath("KD7M_24hrs_log")).contains("Day 40:"));
}

}  // namespace
