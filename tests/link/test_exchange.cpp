/*
 * Checks the KD7M meter link's framing and exchange rules: the XOR checksum, the FrameChecks tests
 * for request shape, echo, completeness and reply start, and then whole exchanges through
 * KD7M::SendCommand against the emulated meter that MeterLinkTest supplies. Fault modes set on the
 * emulator drive the retry path, late replies, time-outs and the busy guard. received(),
 * CommErrorCount and the comm trace show what went over the wire and what was counted. Several
 * checks allow for extra sends that a loaded machine may cause, counted through Retries or
 * failedWaits(), so that only the outcome of each exchange is pinned.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "link/comm_trace.h"
#include "link/frame_checks.h"
#include "link/kd7m.h"
#include "link/timer_wait.h"
#include "tests/support/meter_link_fixture.h"
#include "tests/support/retries.h"

namespace {

using Fault = MeterEmulator::Fault;

// Adds trace reading to the meter link fixture for the tests that check the comm trace.
class ExchangeTest : public MeterLinkTest {
  protected:
    // The trace lines so far, without their stamps.
    QStringList traceBodies() {
        QStringList lines;
        // Only the first CommTraceIndex entries are filled; mid(19) drops the 19-character stamp
        // at the front of each so the tests can compare bodies exactly.
        for (int i = 0; i < link().CommTraceIndex; ++i) lines << link().CommTrace[i].mid(19);
        return lines;
    }
};

TEST(Checksum, IsTheXorOfEverythingUpToTheFirstCarriageReturn) {
    // Worked: 0x52 ^ 0x20 ^ 0x30 ^ 0x35 ^ 0x39 gives 0x4E, and the carriage return 0x0D then gives
    // 0x43, written as two upper-case hex digits.
    EXPECT_EQ(KD7M::ComputeChecksum("R 059\r"), "43");
    // Text after the carriage return leaves the sum unchanged.
    EXPECT_EQ(KD7M::ComputeChecksum("R 059\rXYZ"), "43");
    EXPECT_EQ(KD7M::ComputeChecksum("R 059"), "4E");  // no carriage return: the whole text
    // An empty text XORs nothing and still yields two digits.
    EXPECT_EQ(KD7M::ComputeChecksum(""), "00");
}

TEST(Checksum, ReplyTestIsExactAndUpperCase) {
    struct Case {
        const char* reply;
        bool valid;
    } cases[] = {
        {"R 22 0\r6F", true},    {"R 22 0\r6f", false}, {"R 22 0\r6E", false},
        {"R 22 0\r6Fxx", false}, {"\r0D", false},       {"R 0\r4F", true},
    };
    // "R 22 0\r" XORs to 0x6F, so only those exact upper-case digits pass. A lower-case digit, a
    // wrong sum or anything after the digits fails. A reply with nothing before its carriage
    // return fails even though 0D is its XOR.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const QString reply = QString::fromLatin1(c.reply);
        EXPECT_EQ(KD7M::IsReplyChecksumValid(reply), c.valid);
    }
}

TEST(FrameChecks, RequestShapeAtTheEdgesOfItsFields) {
    struct Case {
        QString request;
        bool valid;
        int reg;
    } cases[] = {
        {"R 0\r", true, 0},
        {"R 059\r", true, 59},
        {"R 123\r", true, 123},    // the carriage return ends the field at position 6
        {"R 1234\r", false, 0},    // ... and at position 7
        {"S 123 4\r", true, 123},  // second blank at position 6
        {"S 1234 4\r", false, 0},  // ... and at position 7
        {"R 700\r", true, 700},
        {"R 701\r", false, 0},
        {"R 2.5\r", true, 2},  // rounded, halves to even
        {"R 3.5\r", true, 4},
        {"R22\r", false, 0},  // first blank not at position 2
        {" R 22\r", false, 0},
        {"S 22 " + QString(24, 'x') + "\r", true, 22},  // 30 characters
        {"S 22 " + QString(25, 'x') + "\r", false, 0},  // 31
    };
    // The register field must end at a carriage return or blank no later than position 6, values
    // run from 0 to 700, and the whole request, carriage return included, may be at most 30
    // characters; reg is checked only for accepted requests.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        int reg = -1;
        EXPECT_EQ(FrameChecks::IsRequestShapeValid(c.request, reg), c.valid);
        if (c.valid) {
            EXPECT_EQ(reg, c.reg);
        }
    }
}

TEST(FrameChecks, EchoAtTheEdgesOfItsFields) {
    struct Case {
        QString reply;
        int reg;
        bool echoes;
    } cases[] = {
        {"R 5 1", 5, true},  // second blank at position 4
        {"R 59 1", 59, true},
        {"R 123 1", 123, true},     // ... at position 6
        {"R 059 1", 59, true},      // compared as numbers
        {"R 1234 1", 1234, false},  // ... at position 7
        {"R  59 1", 59, false},     // ... at position 3
        {"R 59", 59, false},        // no value field
        {"R 58 1", 59, false},
        {"S 59 1", 59, false},
        {"r 59 1", 59, false},
        {"R59 1", 59, false},
        {"R 59 " + QString(25, 'x'), 59, true},   // 30 characters
        {"R 59 " + QString(26, 'x'), 59, false},  // 31
    };
    // The letter must match exactly in case, and the register is compared as a number. There must
    // be exactly one blank after the letter and a second blank at position 4 to 6, and a value
    // field is required. The reply, here without a carriage return, may be at most 30 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        EXPECT_EQ(FrameChecks::IsEchoOf(c.reply, u'R', c.reg), c.echoes);
    }
}

TEST(FrameChecks, ReplyIsCompleteWithItsChecksumDigits) {
    struct Case {
        const char* received;
        bool checksumDisabled;
        bool complete;
    } cases[] = {
        {"R 1 0", false, false},    {"R 1 0\r", false, false}, {"R 1 0\r4", false, false},
        {"R 1 0\r4F", false, true}, {"\r4F", false, true},     {"R 1 0\r4Fxy", false, true},
        {"R 1 0\r", true, true},    {"\r", true, true},        {"R 1 0", true, false},
    };
    // With the checksum on, a reply is complete only once two characters follow the carriage
    // return, and extra characters do not hold completeness back. With the checksum off, the
    // carriage return alone ends it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        EXPECT_EQ(FrameChecks::IsReplyComplete(QString::fromLatin1(c.received), c.checksumDisabled),
                  c.complete);
    }
}

TEST(FrameChecks, OnlyAnAnswersStartBeginsLikeAReply) {
    const std::pair<const char*, bool> cases[] = {
        {"R 22 0\r6F", true},  {"W 5 03/02/26\r00", true}, {"S -1 x\r00", true},
        {"R 22", true},        {" 22 0\r6F", false},       {"22 0\r6F", false},
        {"r 22 0\r6F", false}, {"R22 0\r6F", false},       {"0\r6F", false},
        {"\r6F", false},       {"Mix\r45", false},         {"R x\r00", false},
    };
    // A reply starts with an upper-case letter, then a blank at position 1, then a digit or a
    // minus sign; no carriage return is needed for this test.
    for (const auto& [frame, begins] : cases) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(FrameChecks::BeginsLikeReply(QString::fromLatin1(frame)), begins);
    }
}

TEST_F(ExchangeTest, ReadIsFramedWithChecksumAndReplyIsCutAtCarriageReturn) {
    QString reply;
    // The caller passes the request without digits; the link appends "43", the sum worked out in
    // the Checksum test, before writing.
    ASSERT_TRUE(KD7M::SendCommand("R 059\r", reply));
    EXPECT_EQ(reply, "R 59 1");
    ASSERT_EQ(Retries::folded(received()), std::vector<std::string>{"R 059\r43"});
    // LastReply keeps the raw reply, the part after the carriage return included, while the
    // caller's copy is cut.
    EXPECT_TRUE(link().LastReply.startsWith("R 59 1\r"));
    EXPECT_FALSE(link().CommandBusy);
    // Every resend a busy machine may cause counts as one comm error; a clean exchange counts
    // none.
    EXPECT_EQ(link().CommErrorCount, Retries::retryCount(received()));
}

TEST_F(ExchangeTest, RequestsOfTheWrongShapeAreNeverWritten) {
    const QString refused[] = {
        "T\r",                       // no blank at position 2
        "R 0590\r",                  // register field ends after position 6
        "R 701\r",                   // register above 700
        "S 22 " + QString(26, 'x'),  // 31 characters
        "R 22\rS 24 x\r",            // a second request after the first carriage return
        "S 29 1\n\r",                // a line feed
        "S 29 1\x1b\r",              // another control character
    };
    // Each refused request leaves the caller's buffer emptied, not stale; after the loop, nothing
    // may have reached the meter and no error may have been counted.
    for (const QString& request : refused) {
        SCOPED_TRACE(request.toStdString());
        QString reply = "stale";
        EXPECT_FALSE(KD7M::SendCommand(request, reply));
        EXPECT_EQ(reply, "");
    }
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(link().CommErrorCount, 0);
}

TEST_F(ExchangeTest, EchoMustNameTheRequestsLetterAndRegister) {
    struct Case {
        Fault fault;
        const char* why;
    } cases[] = {
        {Fault::WrongRegister, "names another register"},
        {Fault::WrongLetter, "names another letter"},
        {Fault::NoValue, "has no value field"},
        {Fault::LowerCaseChecksum, "has lower-case checksum digits"},
        {Fault::BadChecksum, "has a wrong checksum"},
        {Fault::TrailingGarbage, "has characters after the checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The request log is cleared for each case so the count of four covers only this fault,
        // and all four attempts must fail under it.
        meter.clearRequests();
        meter.setFault(c.fault);
        QString reply;
        // The reply's checksum digits, 6F, hold a letter that can be lower case.
        EXPECT_FALSE(KD7M::SendCommand("R 022\r", reply));
        EXPECT_EQ(reply, "");
        EXPECT_EQ(received().size(), 4u) << "four attempts";
    }
}

TEST_F(ExchangeTest, OneBadReplyIsMendedByTheNextAttempt) {
    // The second argument limits the fault to one reply, so a later attempt succeeds.
    meter.setFault(Fault::WrongRegister, 1);
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("R 022\r", reply));
    EXPECT_EQ(reply, "R 22 0");  // the padded request takes the unpadded echo
    // At least two sends: the spoilt one and the one that mended it; more may follow on a loaded
    // machine.
    EXPECT_GE(received().size(), 2u);
}

TEST_F(ExchangeTest, SplitReplyIsCollectedAcrossReceiveEvents) {
    // The emulator delivers the reply in pieces, and the link must keep collecting until the whole
    // frame is in rather than judge the first piece.
    meter.setFault(Fault::SplitReply);
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("R 23\r", reply));
    EXPECT_EQ(reply, "R 23 Q32x V6.10");
    // A single folded send means no piece was taken for a whole bad reply and sent for again.
    EXPECT_EQ(Retries::folded(received()).size(), 1u);
}

// The meter answers just inside the 100 ms wait: no such reply may be given
// up on and sent for again, whatever the timer's own accuracy.
TEST_F(ExchangeTest, RepliesJustInsideTheTimeCostNoSecondSend) {
    // Each delay is under the 100 ms reply wait; the three exchanges per delay must cost exactly
    // three sends, and failedWaits() must stay zero over all fifteen.
    for (int delayMs : {90, 93, 95, 96, 97}) {
        SCOPED_TRACE(delayMs);
        meter.setReplyDelay(std::chrono::milliseconds(delayMs));
        meter.clearRequests();
        QString reply;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(KD7M::SendCommand("R 23\r", reply));
        EXPECT_EQ(received().size(), 3u);
    }
    EXPECT_EQ(failedWaits(), 0);
}

// Measured on the monotonic clock, from before the send; the bound is a lower
// one only, which no load of the machine can break.
TEST_F(ExchangeTest, NoWaitEndsBeforeItsTime) {
    meter.setFault(Fault::Silent);
    for (int round = 0; round < 10; ++round) {
        QElapsedTimer clock;
        clock.start();
        KD7M::TransmitCommand("R 22\r");
        QString reply;
        EXPECT_FALSE(KD7M::WaitForReply(reply));
        // 100'000'000 ns is 100 ms; the clock starts before TransmitCommand, so the time spent
        // writing counts toward the bound.
        EXPECT_GE(clock.nsecsElapsed(), 100'000'000) << "reply time-out, round " << round;
        clock.restart();
        // Timer_wait::WaitMs must not return early either, checked on the same clock.
        Timer_wait::WaitMs(100);
        EXPECT_GE(clock.nsecsElapsed(), 100'000'000) << "pause, round " << round;
    }
}

TEST_F(ExchangeTest, SilentMeterCostsFourAttemptsAndFourCountedErrors) {
    meter.setFault(Fault::Silent);
    QString reply = "stale";
    // Every attempt times out, so the request goes out four times and each failed wait adds one
    // error; the buffer is emptied though it held "stale".
    EXPECT_FALSE(KD7M::SendCommand("R 0\r", reply));
    EXPECT_EQ(reply, "");
    EXPECT_EQ(received().size(), 4u);
    EXPECT_EQ(link().CommErrorCount, 4);
    // The error label shows the running count before its message.
    EXPECT_EQ(mainWindow->Text_comm_error->text(), "4: No Response Detected");
    EXPECT_EQ(traceBodies().filter("Err Response Detected, rx=").size(), 4);
}

TEST_F(ExchangeTest, LateReplyIsDroppedAtTheNextSend) {
    meter.setFault(Fault::Late, 1);
    QString reply = "untouched";
    KD7M::TransmitCommand("R 22\r");
    EXPECT_FALSE(KD7M::WaitForReply(reply));
    EXPECT_EQ(reply, "untouched");  // a failed wait leaves the caller's buffer alone
    Timer_wait::WaitMs(150);        // the late reply has come by now
    // SendCommand must drop what arrived since, the late reply for register 22, before sending;
    // otherwise that reply would be taken as the answer to R 23.
    ASSERT_TRUE(KD7M::SendCommand("R 23\r", reply));
    EXPECT_EQ(reply, "R 23 Q32x V6.10");
    // The R 22 frame went out once only, so the failed raw wait did not resend. By the same XOR,
    // "R 22\r" sums to 7F and "R 23\r" to 7E.
    EXPECT_EQ(Retries::folded(received()), (std::vector<std::string>{"R 22\r7F", "R 23\r7E"}));
    // The one timed-out wait counts as an error on top of any resends.
    EXPECT_EQ(link().CommErrorCount, 1 + Retries::retryCount(received()));
}

TEST_F(ExchangeTest, LateReplyArrivingDuringTheNextWaitFailsThatEchoAndIsRetried) {
    // The held reply comes only after the first wait has given up, so it lands in the wait of the
    // next exchange.
    meter.setFault(Fault::HeldReply, 1);
    QString reply;
    KD7M::TransmitCommand("R 22\r");
    EXPECT_FALSE(KD7M::WaitForReply(reply));
    // That reply echoes register 22, so the R 23 attempt fails its echo test and is sent again.
    ASSERT_TRUE(KD7M::SendCommand("R 23\r", reply));
    EXPECT_EQ(reply, "R 23 Q32x V6.10");
    EXPECT_GE(received().size(), 3u) << "the first attempt met the late reply for register 22";
}

TEST_F(ExchangeTest, WithoutChecksumNoDigitsAreSentAndNoRequestIsTraced) {
    // With the flag set, the request goes out ending in its carriage return, and the reply is
    // judged without digits.
    link().ChecksumDisabled = true;
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("R 059\r", reply));
    EXPECT_EQ(reply, "R 59 1");
    EXPECT_EQ(Retries::folded(received()), std::vector<std::string>{"R 059\r"});
    const QStringList trace = traceBodies();
    // In this mode the request line is left out of the trace and only the response is written.
    EXPECT_TRUE(trace.filter(Timer_wait::TraceRequest).isEmpty()) << trace.join("|").toStdString();
    ASSERT_FALSE(trace.isEmpty());
    EXPECT_TRUE(trace.last().startsWith("Response: R 59 1\r"));
}

TEST_F(ExchangeTest, TraceHasRequestAndResponseLines) {
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("R 059\r", reply));
    // Lines of failed attempts are stripped first; the request label carries two blanks so that
    // both bodies line up.
    EXPECT_EQ(Retries::traceWithoutFailedAttempts(traceBodies()),
              QStringList({"Request:  R 059\r43", "Response: R 59 1\r62"}));
}

TEST_F(ExchangeTest, AClosedPortIsOpenedBeforeTheWrite) {
    mainWindow->MSComm1.setPortOpen(false);
    QString reply;
    // SendCommand opens the closed port itself before writing, so the exchange still succeeds.
    ASSERT_TRUE(KD7M::SendCommand("R 059\r", reply));
    EXPECT_TRUE(mainWindow->MSComm1.portOpen());
}

TEST_F(ExchangeTest, AnExchangeStartedDuringAnotherWaitsForItsTurn) {
    meter.setReplyDelay(std::chrono::milliseconds(40));
    QString second;
    bool secondResult = false;
    // The single shot fires 10 ms in, inside the first exchange's 40 ms wait for the meter,
    // because that wait keeps serving events.
    QTimer::singleShot(10, [&] { secondResult = KD7M::SendCommand("R 23\r", second); });
    QString first;
    ASSERT_TRUE(KD7M::SendCommand("R 22\r", first));
    EXPECT_EQ(first, "R 22 0");
    // The nested exchange waited for the busy flag until its guard gave up,
    // then went ahead and spoilt the first one's attempt, which tried again.
    EXPECT_TRUE(secondResult);
    EXPECT_EQ(second, "R 23 Q32x V6.10");
    EXPECT_EQ(Retries::folded(received()), (std::vector<std::string>{"R 22\r7F", "R 23\r7E", "R 22\r7F"}));
}

TEST_F(ExchangeTest, BusyGuardGivesUpOnAFlagNobodyClears) {
    link().CommandBusy = true;  // an exchange that never ends
    QString reply;
    // With the flag stuck on, the guard waits out its limit and then proceeds; the exchange still
    // succeeds and clears the flag on its way out.
    EXPECT_TRUE(KD7M::SendCommand("R 22\r", reply));
    EXPECT_EQ(reply, "R 22 0");
    EXPECT_FALSE(link().CommandBusy);
}

TEST_F(ExchangeTest, WritePausesAfterTheExchange) {
    // The meter needs two 100 ms waits after a write; events keep being served meanwhile.
    bool servedWhileWaiting = false;
    bool returned = false;
    QObject::connect(&mainWindow->MSComm1, &SerialPort::onComm,
                     [&] { QTimer::singleShot(0, [&] { servedWhileWaiting = !returned; }); });
    QString reply;
    ASSERT_TRUE(KD7M::SendCommandAndPause("S 029 0.5\r", reply));
    returned = true;
    // Measured from the meter's own timestamp of the last request, so both pauses count from when
    // the write reached it.
    const auto sinceRequest = std::chrono::steady_clock::now() - meter.requests().back().at;
    EXPECT_EQ(reply, "S 29 0.5");
    // The meter now holds the new value, so the write took effect.
    EXPECT_EQ(meter.value("R 29"), "0.5");
    // Two 100 ms pauses; Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(sinceRequest, std::chrono::milliseconds(190));
    EXPECT_TRUE(servedWhileWaiting);
}

TEST(TrimAtCR, CutsBeforeTheFirstCarriageReturn) {
    QString a = "R 22 0\r4F", b = "no return", c = "\rX";
    Timer_wait::TrimAtCR(a);
    Timer_wait::TrimAtCR(b);
    Timer_wait::TrimAtCR(c);
    EXPECT_EQ(a, "R 22 0");
    EXPECT_EQ(b, "no return");
    // A leading carriage return leaves an empty string, and text with no carriage return stays
    // whole.
    EXPECT_EQ(c, "");
}

}  // namespace
