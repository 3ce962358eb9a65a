#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/comm_trace.h"
#include "link/kd7m.h"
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
    };
    for (const Case& c : cases) EXPECT_EQ(Timer_wait::MaskSecrets(c.frame), c.masked) << c.frame;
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

TEST_F(CommTraceTest, AFileThatCannotBeCreatedIsLeftWithoutAMessage) {
    Timer_wait::AddCommTrace("line");
    EXPECT_EQ(saveTo(dir.filePath("no/such/folder/log.txt")), "<no file>");
}

}  // namespace
