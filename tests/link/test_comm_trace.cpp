#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/comm_trace.h"
#include "link/kd7m.h"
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

TEST(MaskSecrets, MasksOnlyTheValueFieldOfThePasswordRegisters) {
    KD7M::resetLinkState();
    struct Case {
        const char* frame;
        const char* masked;
    } cases[] = {
        {"S 24 abc\rXY", "S 24 ***\rXY"},
        {"S 024 abc", "S 024 ***"},
        {"S 24 ?\r", "S 24 *\r"},
        {"S 42 a b\r", "S 42 ***\r"},
        {"S 240 abc\r", "S 240 abc\r"},
        {"S 24.4 abc\r", "S 24.4 ***\r"},  // the register the exchange takes it for
        {"S 41.6 abc\r", "S 41.6 ***\r"},
        {"S 24.6 abc\r", "S 24.6 abc\r"},
        {"R 22 abc\r", "R 22 abc\r"},
        {"S 24\r", "S 24\r"},
        {"", ""},
        // Every frame of a text, not only the first.
        {"R 22 0\r6FS 24 abc\r12", "R 22 0\r6FS 24 ***\r12"},
        {"R 22 0\rS 42 abc\r", "R 22 0\rS 42 ***\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(Timer_wait::MaskSecrets(c.frame), c.masked) << c.frame;
}

TEST(MaskSecrets, APasswordSentEarlierIsMaskedWhereItsFrameWasCut) {
    KD7M::resetLinkState();
    Timer_wait::NoteSentRequest("S 024 7\r");  // a short password, also a digit of other values
    const QString echoSum = KD7M::ComputeChecksum("S 24 7\r");
    const QString otherSum = KD7M::ComputeChecksum("R 21 7\r");
    struct Case {
        QString received;
        QString masked;
    } cases[] = {
        {"4 7\r" + echoSum, "4 *\r" + echoSum},  // the echo without its first characters
        {"7\r" + echoSum, "*\r" + echoSum},
        {"4 7\r", "4 *\r"},                        // checksum off
        {"4 7\r" + otherSum, "4 7\r" + otherSum},  // digits of another frame
        {"7\r" + otherSum, "7\r" + otherSum},
        {"R 21 7\r" + otherSum, "R 21 7\r" + otherSum},
        {"xyS 24 7\r", "xyS 24 *\r"},  // after characters that are no frame
        {"R 21 7\r" + otherSum + "24 7", "R 21 7\r" + otherSum + "24 *"},  // cut at both ends
        {"R 21 7\r" + otherSum + "S 2", "R 21 7\r" + otherSum + "S 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Timer_wait::MaskSecrets(c.received), c.masked) << c.received.toStdString();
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
    ASSERT_FALSE(link().SentSecretFrames.contains("S 024 pw5731"));
    ASSERT_TRUE(link().SentSecretFrames.contains("S 24 7"));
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

}  // namespace
