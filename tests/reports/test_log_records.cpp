#include <thread>

#include "link/raw_exchange.h"
#include "reports/log_records.h"
#include "tests/reports/report_fixture.h"

namespace {

class LogRecordTest : public ReportTest {
  protected:
    int sendsOf(const std::string& request) const {
        int n = 0;
        for (const std::string& sent : requestsStartingWith(request)) n += sent == request;
        return n;
    }
};

struct ResendCase {
    const char* name;
    bool silent;
    const char* value;  // the record's text after the echo "W 5 "
    int sends;          // 0: once, and once more after each wait that a busy machine let fail
    QString reply;
};

class ResendTest : public LogRecordTest, public ::testing::WithParamInterface<ResendCase> {};

TEST_P(ResendTest, AsksAgainUntilTheReplyHasFiveCharacters) {
    const ResendCase& c = GetParam();
    meter.setValue("W 5", c.value);
    if (c.silent) meter.setFault(MeterEmulator::Fault::Silent);
    EXPECT_EQ(Reports::ReadLogRecord(u'W', 5), c.reply);
    EXPECT_EQ(sendsOf("W 5"), c.sends > 0 ? c.sends : 1 + failedWaits());
}

INSTANTIATE_TEST_SUITE_P(Replies, ResendTest,
                         ::testing::Values(ResendCase{"None", true, "x", 4, ""},
                                           ResendCase{"FourCharacters", false, "", 4, "W 5 "},
                                           ResendCase{"FiveCharacters", false, "x", 0, "W 5 x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogRecordTest, AReplyAfterSilentSendsEndsTheResending) {
    meter.setValue("Q 7", "03/02/26 08:00:00 HOURREC");
    meter.setFault(MeterEmulator::Fault::Silent, 2);
    EXPECT_EQ(Reports::ReadLogRecord(u'Q', 7), "Q 7 03/02/26 08:00:00 HOURREC");
    EXPECT_GE(failedWaits(), 2);
    EXPECT_EQ(sendsOf("Q 7"), 1 + failedWaits()) << "sent again after each failed wait, not after the reply";
}

// An answer that the meter still owed to an earlier request (one whose wait ran
// out) comes in front of the record's own.
class OwedAnswerTest : public LogRecordTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OwedAnswerTest, IsDroppedAndTheRecordsReplyAwaitedWithoutAnotherSend) {
    meter.setValue("W 5", "03/02/26 10:02:11 102 1500");
    // The earlier request is answered only when the next one comes in.
    meter.setFault(MeterEmulator::Fault::HeldUntilNextRequest, 1);
    QString unanswered;
    EXPECT_FALSE(KD7M::RawExchange(GetParam(), unanswered));
    const int failedBefore = failedWaits();
    meter.setReplyDelay(std::chrono::milliseconds(60));
    EXPECT_EQ(Reports::ReadLogRecord(u'W', 5), "W 5 03/02/26 10:02:11 102 1500");
    EXPECT_EQ(sendsOf("W 5"), 1 + failedWaits() - failedBefore) << "sent again only after a failed wait";
}

INSTANTIATE_TEST_SUITE_P(EarlierRequests, OwedAnswerTest, ::testing::Values("W 4\r", "R 034\r"),
                         [](const auto& info) {
                             return info.index == 0 ? "AnEarlierRecord" : "AnotherRead";
                         });

// A meter that writes its answers a byte at a time, and a program that reacts
// late to each reply that completes, as on a busy machine: the meter has then
// written the first bytes of its next answer, which the next send drops with
// the waiting input. One record answered past the wait then starts that
// pattern; the rest of each answer so cut must not end the wait of the next.
TEST_F(LogRecordTest, AnswersWrittenAByteAtATimeToALateProgramAreEachRead) {
    meter.setByteGap(std::chrono::microseconds(1000));
    meter.setFaultFor("W 3", MeterEmulator::Fault::Late, 1);
    QObject::connect(&mainWindow->MSComm1, &SerialPort::onComm, [this] {
        if (link().ReplyComplete) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    });
    for (int n = 0; n <= 11; ++n) {
        const std::string key = "W " + std::to_string(n);
        EXPECT_EQ(Reports::ReadLogRecord(u'W', n).toStdString(), key + " " + meter.value(key));
    }
    const std::vector<std::string> sends = requestsStartingWith("W ");
    EXPECT_LE(int(sends.size()) - 12, failedWaits()) << "a send again only after a wait that ran out";
}

TEST(LogRecordDateText, FindsTheDateOrTheEndOfTheLog) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"W 0 03/02/26 09:12:05 29 0.5", "03/02/26 09:12:05 "},
        {"W 12 0", std::nullopt},
        {"", std::nullopt},
        {"W /03/26", std::nullopt},  // a "/" within the first three characters
        {"W 1/03/26 09:12:05 29", " 1/03/26 09:12:05 "},
        {"U 3 03/02", "03/02"},
    };
    for (const auto& [reply, date] : cases)
        EXPECT_EQ(Reports::LogRecordDateText(reply), date) << reply.toStdString();
}

}  // namespace
