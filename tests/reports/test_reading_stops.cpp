#include "link/number_format.h"
#include "reports/report_buttons.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/retries.h"

namespace {

using Fault = MeterEmulator::Fault;

// Faults that leave a record without a fitting reply through all four sends:
// none, a garbled one, or the answer to another record (the meter did answer).
const Fault withoutFittingReply[] = {Fault::Silent, Fault::BadChecksum, Fault::WrongRegister};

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

TEST_F(ReadingStopsTest, AnEventRecordWithoutAFittingReplyEndsTheReportWithAWord) {
    for (Fault fault : withoutFittingReply) {
        meter.setFaultFor("W 3", fault);  // record 4
        click(mainWindow->Command_event_log,
              "Record 4 got no fitting reply within its 4 tries: the report holds 3 records.");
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
    prompts.answerMessage(" got no fitting reply within its 4 tries: the report holds ");
    mainWindow->Command_event_log->click();
    unplug.stop();
    ASSERT_TRUE(prompts.allAnswered());
    // The record the meter went silent on follows the rows read, as the message names them.
    int rows = 0;
    while (!viewer.text(QString("B%1").arg(20 + rows)).isEmpty()) ++rows;
    EXPECT_GE(rows, 5);
    EXPECT_EQ(prompts.seen().back().text,
              QString("Record %1 got no fitting reply within its 4 tries: the report holds %2 records.")
                  .arg(rows + 1)
                  .arg(rows));
    EXPECT_EQ(viewer.opened, QStringList{pdfPath("KD7M_events_log")});
}

TEST_F(ReadingStopsTest, AnHxlRecordWithoutAFittingReplyEndsTheReportWithAWord) {
    for (Fault fault : withoutFittingReply) {
        meter.setFaultFor("Q 2", fault);
        click(mainWindow->Command_hxl_log,
              "Record 2 got no fitting reply within its 4 tries: the report holds 1 record.");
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

TEST_F(ReadingStopsTest, DaysWithoutAFittingReplyAreCountedAfterTheDailyReport) {
    meter.setFaultFor("U 4", Fault::Silent);
    meter.setFaultFor("U 24", Fault::BadChecksum);
    meter.setFaultFor("U 14", Fault::WrongRegister);  // answered, for another day
    meter.setFaultFor("U 9", Fault::Late);            // answered, only late
    ScriptedPrompts prompts;
    prompts.answerMessage(
        "3 of the 40 days got no fitting reply within their 4 tries: the report shows them without a date "
        "and with a total of 0.");
    mainWindow->Command_tot24_log->click();
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(viewer.opened.size(), 1);
    // Their rows stay: the label, no date and the total of an empty reply.
    EXPECT_EQ(viewer.text("B24"), "Day 5:");
    EXPECT_EQ(viewer.text("C24"), "");
    EXPECT_EQ(viewer.text("D24"), Globals::FormatAdaptive(0));
    EXPECT_EQ(viewer.text("H24"), "Day 25:");
    EXPECT_EQ(viewer.text("I24"), "");
    EXPECT_EQ(viewer.text("C34"), "");  // day 15
    EXPECT_EQ(viewer.text("C29"), QString::fromStdString(meter.value("U 9").substr(0, 17)));
    EXPECT_TRUE(pdfText(pdfPath("KD7M_24hrs_log")).contains("Day 40:"));
}

// Replies come after 60 ms, well within the 100 ms wait, and the first reply
// to each of a few records after 150 ms, past it. The test does not rest on
// which side of the wait a reply lands: each late reply may cost one more send
// and no more, the answers that the meter then still owes drain by
// themselves, and every record lands once, in its row.
class LateReplyTest : public ReadingStopsTest {
  protected:
    void answerLateOnceFor(std::initializer_list<const char*> keys) {
        meter.setReplyDelay(std::chrono::milliseconds(60));
        for (const char* key : keys) meter.setFaultFor(key, Fault::Late, 1);
    }

    // Each record asked for in order, in one run of sends; every send beyond
    // the first of its run follows a wait that ran out.
    void expectEachAskedForInOrder(char letter, int first, int last) {
        const std::vector<std::string> sends = requestsStartingWith(std::string(1, letter) + " ");
        std::vector<std::string> each;
        for (int n = first; n <= last; ++n) each.push_back(letter + (" " + std::to_string(n)));
        EXPECT_EQ(Retries::folded(sends), each);
        EXPECT_LE(int(sends.size() - each.size()), failedWaits());
    }

    QString dateOf(const std::string& key, int length) const {
        return QString::fromStdString(meter.value(key).substr(0, std::size_t(length)));
    }
};

TEST_F(LateReplyTest, EventRecordsAnsweredLateAreReadOnceEachWithoutAWord) {
    answerLateOnceFor({"W 2", "W 3", "W 8"});
    click(mainWindow->Command_event_log);  // to the log's end at record 13
    expectEachAskedForInOrder('W', 0, 12);
    for (int n = 0; n <= 11; ++n) {
        EXPECT_EQ(viewer.text(QString("B%1").arg(20 + n)), QString::number(n + 1));
        EXPECT_EQ(viewer.text(QString("C%1").arg(20 + n)), dateOf("W " + std::to_string(n), 18)) << n;
    }
    EXPECT_EQ(viewer.text("D22"), "Gas set to Mix");  // record 3, answered late
    EXPECT_EQ(viewer.text("B32"), "");
}

TEST_F(LateReplyTest, HxlRecordsAnsweredLateAreReadOnceEachWithoutAWord) {
    answerLateOnceFor({"Q 2", "Q 5"});
    click(mainWindow->Command_hxl_log);
    expectEachAskedForInOrder('Q', 1, 7);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(viewer.text(QString("B%1").arg(19 + r)), QString::number(r));
        EXPECT_EQ(viewer.text(QString("C%1").arg(19 + r)), dateOf("Q " + std::to_string(r), 18)) << r;
    }
    EXPECT_EQ(viewer.text("B26"), "");
}

TEST_F(LateReplyTest, DaysAnsweredLateAreReadOnceEachWithoutAWord) {
    for (int n = 0; n < 40; ++n)  // a date of its own for each day
        meter.setValue(
            "U " + std::to_string(n),
            QString("01/%1/26 00:00:00 %2.5").arg(n + 1, 2, 10, QChar('0')).arg(3000 + n).toStdString());
    answerLateOnceFor({"U 3", "U 4", "U 30"});
    ScriptedPrompts prompts;  // no message
    mainWindow->Command_tot24_log->click();
    expectEachAskedForInOrder('U', 0, 39);
    for (int d = 1; d <= 40; ++d) {
        const QString row = QString::number(d <= 20 ? 19 + d : d - 1);
        const QString date = dateOf("U " + std::to_string(d - 1), 17);
        EXPECT_EQ(viewer.text((d <= 20 ? "C" : "I") + row), date) << "day " << d;
        EXPECT_EQ(viewer.text((d <= 20 ? "D" : "J") + row), Globals::FormatAdaptive(3000 + d - 1 + 0.5))
            << "day " << d;
    }
}

// A log that ends with a reply that echoes no request: the reading ends there, and it is no failure.
TEST_F(ReadingStopsTest, ALogEndWithoutEchoEndsTheReadingWithoutAWord) {
    struct Case {
        QPushButton* Form_main::*button;
        const char* end;    // the record that answers without its echo
        const char* after;  // the record after it, never asked for
        const char *lastRow, *lastNumber, *rowAfter;
    };
    const Case cases[] = {
        {&Form_main::Command_event_log, "W 12", "W 13", "B31", "12", "B32"},
        {&Form_main::Command_hxl_log, "Q 4", "Q 5", "B22", "3", "B23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        meter.setValue(c.end, "END OF LOG");
        meter.setFaultFor(c.end, Fault::NoEcho);
        click(mainWindow.get()->*c.button);
        EXPECT_EQ(viewer.text(c.lastRow), c.lastNumber);
        EXPECT_EQ(viewer.text(c.rowAfter), "");
        EXPECT_TRUE(requestsStartingWith(c.after).empty());
    }
}

}  // namespace
