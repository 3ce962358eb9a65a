#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "link/comm_trace.h"
#include "link/kd7m.h"
#include "link/secret_mask.h"
#include "link/timer_wait.h"
#include "tests/support/meter_link_fixture.h"
#include "tests/support/retries.h"
#include "tests/support/scripted_prompts.h"

namespace {

class CommTraceTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        MeterLinkTest::SetUp();
        Timer_wait::setTraceClock([] { return QDateTime(QDate(2026, 12, 5), QTime(9, 7, 3)); });
    }
    void TearDown() override {
        Timer_wait::setTraceClock(nullptr);
        MeterLinkTest::TearDown();
    }

    QByteArray saveTo(const QString& path) {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter Log Filename", path);
        Timer_wait::SaveCommTrace();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    QTemporaryDir dir;
};

TEST_F(CommTraceTest, LineIsStampedThenTheText) {
    Timer_wait::AddCommTrace("Request:  R 22\r7F");
    EXPECT_EQ(link().CommTrace[0], "05/12/26 09:07:03  Request:  R 22\r7F");
    EXPECT_EQ(link().CommTraceIndex, 1);
}

TEST_F(CommTraceTest, PasswordsOfRegisters24And42AreMasked) {
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("S 024 secret\r", reply));
    ASSERT_TRUE(KD7M::SendCommand("S 42 newpass\r", reply));
    ASSERT_TRUE(KD7M::SendCommand("R 022\r", reply));
    QStringList lines;
    for (int i = 0; i < link().CommTraceIndex; ++i) lines << link().CommTrace[i].mid(19);
    const QString all = lines.join("|");
    lines = Retries::traceWithoutFailedAttempts(lines);
    ASSERT_EQ(lines.size(), 6) << all.toStdString();
    EXPECT_FALSE(all.contains("secret")) << all.toStdString();
    EXPECT_FALSE(all.contains("newpass")) << all.toStdString();
    EXPECT_EQ(lines[0], "Request:  S 024 ******\r" + KD7M::ComputeChecksum("S 024 secret\r"));
    EXPECT_TRUE(lines[1].startsWith("Response: S 24 ******\r"));
    EXPECT_TRUE(lines[3].startsWith("Response: S 42 *******\r"));
    EXPECT_EQ(lines[4], "Request:  R 022\r" + KD7M::ComputeChecksum("R 022\r"));
    EXPECT_TRUE(lines[5].startsWith("Response: R 22 0\r"));
}

// Received text and its trace with carriage returns shown as "|".
QString shown(const QString& text) { return QString(text).replace(u'\r', u'|'); }
QString sum(const QString& frame) { return KD7M::ComputeChecksum(frame + "\r"); }

struct MaskCase {
    QString received;
    QString masked;  // "|" for a carriage return
};

void expectMasked(const std::vector<MaskCase>& cases, const TraceSecrets& secrets) {
    for (const MaskCase& c : cases) {
        const QString received = QString(c.received).replace(u'|', u'\r');
        EXPECT_EQ(shown(SecretMask::Masked(received, secrets)), c.masked) << c.received.toStdString();
    }
}

TEST(MaskSecrets, MasksTheValueFieldOfThePasswordRegistersWhereverTheirHeaderStands) {
    expectMasked(
        {
            {"S 24 abc|XY", "S 24 ***|XY"},
            {"S 024 abc", "S 024 ***"},
            {"S 24 ?|", "S 24 *|"},
            {"S 42 a b|", "S 42 ***|"},
            {"R 42 4321|" + sum("R 42 4321"), "R 42 ****|" + sum("R 42 4321")},
            {"S 240 abc|", "S 240 abc|"},
            {"S 24.4 abc|", "S 24.4 ***|"},  // the register the exchange takes it for
            {"S 41.6 abc|", "S 41.6 ***|"},
            {"S 24.6 abc|", "S 24.6 abc|"},
            {"2 24 x|", "2 24 *|"},
            {"R 22 abc|", "R 22 abc|"},
            {"S 24|", "S 24|"},
            {"R 4", "R 4"},
            {"", ""},
            // Every frame of a text, not only the first.
            {"R 22 0|6FS 24 abc|12", "R 22 0|6FS 24 ***|12"},
            {"R 22 0|S 42 abc|", "R 22 0|S 42 ***|"},
            // After garbage, cut at its end: a partial login echo.
            {"xxS 24 Q", "xxS 24 *"},
            {"R 22 0|xxR 42 4321|5D", "R 22 0|xxR 42 ****|5D"},
        },
        {});
}

TEST(MaskSecrets, APasswordSentEarlierIsMaskedWhereItsFrameWasCut) {
    // A short password, also a digit of other values.
    const TraceSecrets sent{{"S 024 7", "S 24 7"}, false, false};
    const QString echoSum = sum("S 24 7");
    const QString otherSum = sum("R 21 7");
    expectMasked(
        {
            {"4 7|" + echoSum, "4 *|" + echoSum},  // the echo without its first characters
            {"7|" + echoSum, "*|" + echoSum},
            {"4 7|", "4 *|"},                        // checksum off
            {"4 7|" + otherSum, "4 *|" + otherSum},  // digits of another frame, or garbled ones
            {"7|" + otherSum, "*|" + otherSum},
            {"xyS 24 7|", "xyS 24 *|"},  // after characters that are no frame
            // A code sent stands for itself wherever it stands, whatever the
            // frame around it names, short as it may be.
            {"2 7|" + otherSum, "2 *|" + otherSum},
            {"R 21 7|" + otherSum, "R 21 *|" + otherSum},
            {"R 21 7|" + otherSum + "S 2", "R 21 *|" + otherSum + "S 2"},
        },
        sent);
    // A meter that echoes another register: the login's echo names 25.
    const TraceSecrets login{{"S 024 4719", "S 24 4719"}, true, false, {{{u'S', 24}, {u'R', 17}}}};
    ASSERT_EQ(sum("S 25 4719"), "52");
    expectMasked({{"S 25 4719|52", "S 25 ****|52"},
                  {"R 0 14719.5|" + sum("R 0 14719.5"), "R 0 1****.5|" + sum("R 0 14719.5")},
                  {"R 17 2|" + sum("R 17 2"), "R 17 2|" + sum("R 17 2")}},
                 login);
    // An all-digit code after a frame that lost its checksum digits: its first
    // characters are no checksum of that frame.
    const TraceSecrets service{{"S 24 8517"}, false, false};
    ASSERT_NE(sum("R 0 1"), "85");
    expectMasked({{"R 0 1|8517|" + sum("S 24 8517"), "R 0 1|****|" + sum("S 24 8517")},
                  {"R 0 1|" + sum("R 0 1") + "17|" + sum("S 24 8517"),
                   "R 0 1|" + sum("R 0 1") + "**|" + sum("S 24 8517")}},
                 service);
}

TEST(MaskSecrets, WhileAPasswordReplyIsAwaitedWhatMayBeItsTailIsMasked) {
    // The meter's own password, read and not known: by position only.
    const TraceSecrets awaited{{}, true, true, {{{u'R', 42}, {u'R', 22}}}, false, {u'R', 22}};
    const QString pwSum = sum("R 42 4321");
    ASSERT_EQ(pwSum, "5D");
    const QString sum22 = sum("R 22 0");
    const QString badSum22 = sum22.left(1) + (sum22[1] == u'0' ? u'1' : u'0');
    expectMasked(
        {
            // Late, its start dropped: the header's end stays where the
            // checksum shows it; without a header nothing shows the digits
            // are the checksum, so they may begin a password too.
            {" 42 4321|5D", " 42 ****|5D"},
            {"2 4321|5D", "2 ****|5D"},
            {"4321|5D", "****|**"},
            {"21|5D", "**|**"},
            {"4321", "****"},        // cut at both ends
            {"b 12|", "****|"},      // of the password "ab 12"; frames start with a capital
            {"R 42 43", "R 42 **"},  // split: the head alone, then the rest
                                     // Run together with the next reply.
            {"2 4321|5DR 22 0|" + sum22, "2 ****|5DR 22 0|" + sum22},
            // Other frames stand; garbage does not, nor digits that are no
            // checksum of the frame before, nor the value of a frame whose
            // checksum is wrong or missing (it may have lost its carriage
            // return before a password).
            {"R 22 0|" + sum22, "R 22 0|" + sum22},
            {"R 22 0|" + sum22 + "xx", "R 22 0|" + sum22 + "**"},
            {"R 22 0|" + badSum22 + "R 22 0|" + sum22, "R 22 *|**R 22 0|" + sum22},
            {"R 22 04321|5D", "R 22 *****|**"},
            {"xxR 42 4321|5D", "**R 42 ****|5D"},
            // A frame that does not echo the request the text answers, sound
            // or not: the password's with a character lost, or with a wrong
            // echo.
            {"R 2 4321|5D", "********|**"},
            {"R 23 5|" + sum("R 23 5"), "******|" + sum("R 23 5")},
            {"R 43 5382|54", "*********|54"},
            {"R 42 5382|55R 22 0|" + sum22, "R 42 ****|55R 22 0|" + sum22},
            {"6F 42 4321|5D", "*F 42 ****|**"},  // the end of another frame and a cut one
            {"R 42Pw|", "R 42**|"},              // the blank after the register lost
        },
        awaited);
    // In the wait for the password's own read.
    TraceSecrets ownWait = awaited;
    ownWait.answering = {u'R', 42};
    ASSERT_EQ(sum("R 43 5382"), "54");
    expectMasked({{"R 4", "R 4"},
                  {"R 42 5382|55", "R 42 ****|55"},
                  {"R 43 5382|54", "*********|54"},
                  {"S 42 5382|", "S 42 ****|"},
                  {"R 22 0|" + sum22, "******|" + sum22}},
                 ownWait);
    TraceSecrets checksumOff = awaited;
    checksumOff.checksumOff = true;
    expectMasked({{" 42 4321|", "********|"},
                  {"4321|R 22 0|", "****|R 22 0|"},
                  {"R 2 4321|", "********|"},
                  {"R 23 5|", "******|"}},  // a frame of no request sent
                 checksumOff);
    // A login echo awaited: a sent frame that accounts for a piece masks just
    // its password; what no sent frame accounts for is masked whole.
    const TraceSecrets login{{"S 24 Qw3e"}, true, false, {{{u'S', 24}, {u'R', 17}}}, true};
    expectMasked({{"4 Qw3e|", "4 ****|"},
                  {"S 25 Qw3e|", "*********|"},
                  {"xxS 24 Q", "**S 24 *"},
                  {"e|", "*|"},
                  {"2 0|", "***|"},
                  {"R 17 2|", "R 17 2|"},
                  {"R 17 24 Qw3e|", "R 17 24 ****|"}},  // run into the value of another frame
                 login);
}

TEST_F(CommTraceTest, APasswordReplyIsAwaitedUntilTheNextRequestIsAnsweredFirst) {
    const QString pwSum = sum("R 42 4321");
    const QString sum22 = sum("R 22 0");
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "2 0\r");
    Timer_wait::NoteSentRequest("R 042\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "R 4");
    Timer_wait::NoteSentRequest("R 042\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "2 4321\r" + pwSum);
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 42 4321\r" + pwSum);
    // The reply to the second sending may still come, cut.
    Timer_wait::NoteSentRequest("R 22\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "4321\r");
    Timer_wait::NoteSentRequest("R 22\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 22 0\r" + sum22);
    // Answered in order: what comes now is no password's.
    Timer_wait::NoteSentRequest("R 23\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "4321\r");
    // A meter that has not answered the password's read yet may still do it
    // after an answer that looks like the next request's.
    Timer_wait::NoteSentRequest("R 42\r");
    Timer_wait::NoteSentRequest("R 22\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 22 0\r" + sum22);
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "4321\r");
    QStringList lines;
    for (int i = 0; i < link().CommTraceIndex; ++i) lines << shown(link().CommTrace[i].mid(19));
    EXPECT_EQ(lines, QStringList({"Err Response Detected, rx=2 0|", "Err Response Detected, rx=R 4",
                                  "Err Response Detected, rx=2 ****|" + pwSum, "Response: R 42 ****|" + pwSum,
                                  "Err Response Detected, rx=****|", "Response: R 22 0|" + sum22,
                                  "Err Response Detected, rx=4321|", "Response: R 22 0|" + sum22,
                                  "Err Response Detected, rx=****|"}));
}

TEST_F(CommTraceTest, AnEchoOfARequestAlsoSentBeforeThePasswordsReadDoesNotEndTheWaitForIt) {
    const QString pwSum = sum("R 42 5382");
    const QString sum22 = sum("R 22 0");
    const QString sum17 = sum("R 17 2");
    Timer_wait::NoteSentRequest("R 22\r");  // answered late
    Timer_wait::NoteSentRequest("R 042\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 22 0\r" + sum22);
    Timer_wait::NoteSentRequest("R 042\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 42 5382\r" + pwSum);
    // This echo may be the first R 22's answer coming late again, and the
    // second read's answer may still follow it.
    Timer_wait::NoteSentRequest("R 22\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 22 0\r" + sum22);
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "5382\r" + pwSum);
    // The answer to a register not asked for before the read: the meter has
    // answered every request before it.
    Timer_wait::NoteSentRequest("R 017\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceResponse, "R 17 2\r" + sum17);
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "5382\r");
    QStringList lines;
    for (int i = 0; i < link().CommTraceIndex; ++i) lines << shown(link().CommTrace[i].mid(19));
    EXPECT_EQ(lines, QStringList({"Response: ******|" + sum22, "Response: R 42 ****|" + pwSum,
                                  "Response: R 22 0|" + sum22, "Err Response Detected, rx=****|**",
                                  "Response: R 17 2|" + sum17, "Err Response Detected, rx=5382|"}));
}

TEST_F(CommTraceTest, ALineIsMaskedWithThePasswordsKnownWhenItWasTraced) {
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "4 7\r");
    Timer_wait::NoteSentRequest("S 024 pw5731\r");
    Timer_wait::AddCommTrace(Timer_wait::TraceBadResponse, "4 pw5731\r");
    // Passwords sent afterwards push the first out of the list of known ones:
    // what was traced with it stays masked. A short one sent last must not
    // blank a line traced before it.
    for (int i = 0; i < 20; ++i) Timer_wait::NoteSentRequest("S 042 other" + QString::number(i) + "\r");
    Timer_wait::NoteSentRequest("S 024 7\r");
    ASSERT_FALSE(link().Secrets.sentFrames.contains("S 024 pw5731"));
    ASSERT_TRUE(link().Secrets.sentFrames.contains("S 24 7"));
    EXPECT_EQ(link().CommTrace[0].mid(19), "Err Response Detected, rx=4 7\r");
    EXPECT_EQ(link().CommTrace[1].mid(19), "Err Response Detected, rx=4 ******\r");
    const QByteArray file = saveTo(dir.filePath("later.txt"));
    EXPECT_FALSE(file.contains("pw5731")) << file.toStdString();
    EXPECT_TRUE(file.contains("rx=4 7\r")) << file.toStdString();
}

TEST_F(CommTraceTest, RingWrapsAfter9999Lines) {
    for (int i = 0; i < 9999; ++i) Timer_wait::AddCommTrace("line " + QString::number(i));
    EXPECT_EQ(link().CommTraceIndex, 0);
    Timer_wait::AddCommTrace("newest");
    EXPECT_TRUE(link().CommTrace[0].endsWith(" newest"));
    EXPECT_TRUE(link().CommTrace[1].endsWith(" line 1"));
    EXPECT_TRUE(link().CommTrace[9999].isEmpty());

    const QByteArray file = saveTo(dir.filePath("wrapped.txt"));
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 10000);  // 9999 lines and the empty piece after the last line end
    EXPECT_TRUE(lines[0].endsWith(" newest\r"));
    EXPECT_TRUE(lines[9998].endsWith(" line 9998\r"));
}

TEST_F(CommTraceTest, SavingBeforeAnythingWasTracedMakesAnEmptyFile) {
    EXPECT_EQ(saveTo(dir.filePath("empty.txt")), QByteArray());
}

TEST_F(CommTraceTest, SavingTwiceReplacesTheFirstFile) {
    Timer_wait::AddCommTrace("first");
    const QString path = dir.filePath("twice.txt");
    saveTo(path);
    link().CommTrace[0].clear();
    link().CommTraceIndex = 0;
    Timer_wait::AddCommTrace("second");
    EXPECT_EQ(saveTo(path), "05/12/26 09:07:03  second\r\n");
}

TEST_F(CommTraceTest, EmptyAnswerWritesNothingAndTheDefaultIsInTheHomeFolder) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    Timer_wait::AddCommTrace("line");
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Log Filename", "");
    Timer_wait::SaveCommTrace();
    const QStringList written = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    qputenv("HOME", home);
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].title, "Log Filename");
    EXPECT_EQ(prompts.seen()[0].defaultText, dir.filePath("Velmora/KD7M_log.txt"));
    EXPECT_TRUE(written.isEmpty()) << written.join(", ").toStdString();
}

TEST_F(CommTraceTest, AFileThatCannotBeWrittenIsReported) {
    Timer_wait::AddCommTrace("line");
    QFile plainFile(dir.filePath("plain"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    for (const QString& path : {dir.filePath("no/such/folder/log.txt"), dir.filePath("plain/log.txt")}) {
        SCOPED_TRACE(path.toStdString());
        ScriptedPrompts prompts;
        prompts.answerInput("Enter Log Filename", path).answerMessage("could not be written");
        Timer_wait::SaveCommTrace();
        ASSERT_EQ(prompts.seen().size(), 2u);
        EXPECT_TRUE(prompts.seen()[1].text.contains(path));
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(CommTraceTest, APasswordIsMaskedInRepliesRunTogetherOrCutAtTheirStart) {
    const QString password = "pw5731";
    const struct {
        const char* what;
        MeterEmulator::Fault fault;
    } cases[] = {
        // A late reply to a raw read comes in one read with the login's echo.
        {"run together", MeterEmulator::Fault::HeldReply},
        // The echo's first characters are dropped by the next attempt's flush.
        {"cut at its start", MeterEmulator::Fault::LateTail},
    };
    for (bool checksumOff : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (checksumOff ? ", checksum off" : ""));
            KD7M::resetLinkState();
            link().ChecksumDisabled = checksumOff;
            QString reply;
            if (c.fault == MeterEmulator::Fault::HeldReply) {
                meter.setFault(c.fault, 1);
                KD7M::TransmitCommand("R 22\r");
                EXPECT_FALSE(KD7M::WaitForReply(reply));
            } else {
                meter.setFault(c.fault, 1);
            }
            EXPECT_TRUE(KD7M::SendCommand("S 24 " + password + "\r", reply));
            Timer_wait::WaitMs(200);  // what comes late is traced with the next exchange
            EXPECT_TRUE(KD7M::SendCommand("R 22\r", reply));

            const QByteArray file = saveTo(dir.filePath("trace.txt"));
            EXPECT_FALSE(file.contains(password.toLatin1())) << file.toStdString();
            EXPECT_FALSE(file.contains(password.right(3).toLatin1())) << "not even its tail";
            // The rest stands as it came: the other reply, the head of the cut echo.
            const bool restKept = c.fault == MeterEmulator::Fault::HeldReply
                                      ? file.contains("R 22 0\r")
                                      : file.contains("=4 ******\r") || file.contains(" 4 ******\r");
            EXPECT_TRUE(restKept) << QString::fromLatin1(file).replace("\r", "<CR>").toStdString();
        }
    }
}

TEST_F(CommTraceTest, PasswordsAreMaskedInRepliesThatComeLateSplitOrGarbled) {
    const QString login = "Lg4821";
    const QString meterPassword = "pw5731";  // the program does not know it before it reads it
    const QString newPassword = "Nw9264";
    const struct {
        const char* what;
        MeterEmulator::Fault fault;
    } cases[] = {
        {"late", MeterEmulator::Fault::Late},
        {"cut at its start", MeterEmulator::Fault::LateTail},
        {"split", MeterEmulator::Fault::SplitReply},
        {"garbled", MeterEmulator::Fault::BadChecksum},
        {"run together", MeterEmulator::Fault::HeldReply},
        {"garbage after it", MeterEmulator::Fault::TrailingGarbage},
    };
    for (bool checksumOff : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (checksumOff ? ", checksum off" : ""));
            KD7M::resetLinkState();
            link().ChecksumDisabled = checksumOff;
            meter.setValue("R 42", meterPassword.toStdString());
            QString reply;
            for (const QString& request :
                 {"S 024 " + login + "\r", QString("R 042\r"), "S 042 " + newPassword + "\r"}) {
                meter.setFault(c.fault, 1);
                // What comes late is traced with the next exchange.
                EXPECT_TRUE(KD7M::SendCommand(request, reply)) << request.toStdString();
            }
            EXPECT_TRUE(KD7M::SendCommand("R 22\r", reply));

            const QByteArray file = saveTo(dir.filePath("trace.txt"));
            const QString readable = QString::fromLatin1(file).replace("\r\n", "\n").replace("\r", "|");
            for (const QString& secret : {login, meterPassword, newPassword}) {
                EXPECT_FALSE(file.contains(secret.right(3).toLatin1())) << readable.toStdString();
            }
            // The rest stands as it came.
            EXPECT_TRUE(file.contains("Response: R 22 0\r")) << readable.toStdString();
            EXPECT_TRUE(file.contains("Response: R 42 ******\r")) << readable.toStdString();
        }
    }
}

// A session of logins and password reads and writes against a meter whose
// replies now and then echo another register or letter (with sound checksum
// digits), come late, in two parts, run together with the next one or with
// garbage after them. Whatever the link makes of them, the saved trace must
// hold no part of a password. The faults are drawn from a fixed seed.
TEST_F(CommTraceTest, NoPasswordReachesTheTraceFromWrongEchoesAmongLateSplitAndRunTogetherReplies) {
    using Fault = MeterEmulator::Fault;
    const Fault faults[] = {
        Fault::WrongRegister,   Fault::WrongRegister, Fault::WrongLetter, Fault::Late,
        Fault::LateTail,        Fault::SplitReply,    Fault::HeldReply,   Fault::HeldUntilNextRequest,
        Fault::TrailingGarbage, Fault::BadChecksum};
    const char* faultNames[] = {"none",         "silent",    "bad-sum", "lower-sum", "wrong-reg",
                                "wrong-letter", "no-value",  "split",   "garbage",   "nan",
                                "late",         "held-next", "held",    "late-tail"};
    const QStringList secrets = {"Lg4719", "Pw5382", "Nw9264"};
    const QStringList session = {"S 024 Lg4719\r", "R 017\r",        "R 22\r",   "R 042\r",
                                 "R 22\r",         "S 042 Nw9264\r", "R 43\r",   "R 042\r",
                                 "R 017\r",        "R 22\r",         "S 24 ?\r", "R 23\r"};
    constexpr int Runs = 40;
    std::mt19937 random(20261216);
    for (int run = 0; run < Runs; ++run) {
        KD7M::resetLinkState();
        link().ChecksumDisabled = run % 4 == 3;
        meter.setValue("R 42", secrets[1].toStdString());
        std::vector<Fault> schedule(44, Fault::None);
        for (Fault& fault : schedule)
            if (random() % 2) fault = faults[random() % std::size(faults)];
        meter.setFaultSequence(schedule);
        QString reply;
        for (const QString& request : session) KD7M::SendCommand(request, reply);
        // What is still on its way or held by the meter is traced with the
        // exchanges after the session's.
        meter.setFaultSequence({});
        for (int i = 0; i < 2; ++i) {
            Timer_wait::WaitMs(200);
            KD7M::SendCommand("R 22\r", reply);
        }

        const QByteArray file = saveTo(dir.filePath("trace.txt"));
        QStringList leaks;
        for (const QByteArray& line : file.split('\n')) {
            for (const QString& secret : secrets)
                for (int i = 0; i + 3 <= secret.size(); ++i)
                    if (line.contains(secret.mid(i, 3).toLatin1()))
                        leaks << QString::fromLatin1(line).replace("\r", "|");
        }
        leaks.removeDuplicates();
        if (leaks.isEmpty()) continue;
        QStringList drawn;
        for (Fault fault : schedule) drawn << faultNames[static_cast<int>(fault)];
        ADD_FAILURE() << "run " << run << (link().ChecksumDisabled ? " checksum off" : "") << ", faults "
                      << drawn.join(' ').toStdString() << "\n"
                      << leaks.join('\n').toStdString() << "\nwhole trace:\n"
                      << QString::fromLatin1(file).replace("\r\n", "\n").replace("\r", "|").toStdString();
    }
}

}  // namespace
