/*
 * Tests the scrambling of log text, the building of a record line, the appending and reading of
 * the log file, and the viewer's text. The scrambler is checked as a permutation of the plain
 * alphabet that leaves blanks, quotes, TAB, CR, LF and non-ASCII characters in place and
 * round-trips every character. Append must write the header and two empty lines before the first
 * record only, and must refuse paths that are not writable regular files. Form_Korvo_log::LogText
 * and the viewer window are checked for column padding, for short lines and extra TABs, and for
 * files that hold no log line.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/globals_state.h"
#include "tests/support/qt_printers.h"
#include "verification/form_korvo_log.h"
#include "verification/log_scramble.h"
#include "verification/verification_log.h"

namespace {

// Every character a log line can hold: the plain alphabet, the characters the
// scrambler leaves alone, and a letter of a month name outside ASCII.
QString everyLogCharacter() {
    QString text;
    // Printable ASCII from 32 to 126 is 95 characters; the four added ones make 99.
    for (char16_t c = 32; c <= 126; ++c) text += QChar(c);
    return text + QStringLiteral("\t\r\n\u00e4");
}

VerificationLogRecord sampleRecord(const QString& serial = QStringLiteral("31C-04127")) {
    // The fields in the record's order, from the serial number to the comment.
    return {serial,
            QStringLiteral("March 02 2026"),
            QStringLiteral("10:00:00"),
            QStringLiteral("0.42"),
            QStringLiteral("Verimo PASS "),
            QStringLiteral(" 71.6 F"),
            QStringLiteral("Ann"),
            QStringLiteral("FT-101"),
            QStringLiteral("after service")};
}

// The lines of the log as read, or nothing when it was not read.
std::optional<QStringList> readLines(const QString& path) {
    const std::optional<VerificationLog::LogLines> read = VerificationLog::ReadLines(path).lines;
    if (!read) return std::nullopt;
    QStringList lines;
    // Each QStringView is copied to a QString so that the list owns its text.
    read->forEach([&](QStringView line) { lines << line.toString(); });
    return lines;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(LogScramble, CipherIsAPermutationOfThePlainAlphabetWithTheBlankFirst) {
    const QString plain = Globals::PlainAlphabet().toString();
    QString cipher = Globals::CipherAlphabet().toString();
    // The 95 printable ASCII characters without the double quote make 94.
    ASSERT_EQ(plain.size(), 94);
    EXPECT_FALSE(plain.contains(u'"'));
    // The sorted cipher equals the plain alphabet, so the plain alphabet is sorted and starts with
    // the blank; with the blank also first in the cipher, the blank maps to itself.
    EXPECT_EQ(cipher.front(), u' ');
    std::sort(cipher.begin(), cipher.end());
    EXPECT_EQ(cipher, plain);
}

TEST(LogScramble, RoundTripKeepsEveryCharacterAndTheLayout) {
    const QString text = everyLogCharacter();
    const QString scrambled = Globals::ScrambleText(text);
    ASSERT_EQ(scrambled.size(), text.size());
    EXPECT_EQ(Globals::UnscrambleText(scrambled), text);
    // Unscrambling and then scrambling gives back the text, so the two are inverse maps in both
    // directions.
    EXPECT_EQ(Globals::ScrambleText(Globals::UnscrambleText(text)), text);
    for (QChar kept : {QChar(u' '), QChar(u'"'), QChar(u'\t'), QChar(u'\r'), QChar(u'\n'), QChar(u'\u00e4')})
        EXPECT_EQ(scrambled.at(text.indexOf(kept)), kept) << int(kept.unicode());
    // Letters must change, or the log would read as plain text.
    EXPECT_NE(Globals::ScrambleText(u"Verimo PASS"), QStringLiteral("Verimo PASS"));
}

TEST(VerificationLogRecordLine, ControlCharactersInAFieldCannotShiftOrSplitTheRecord) {
    VerificationLogRecord record = sampleRecord();
    record.PerformedBy = QStringLiteral("Ann\tB");
    record.CommentText = QStringLiteral("line one\r\nline two");
    const QString line = VerificationLog::RecordLine(record);
    // Eight TABs make nine fields, however many TABs the fields held.
    EXPECT_EQ(line.count(u'\t'), 8);
    EXPECT_FALSE(line.contains(u'\r') || line.contains(u'\n'));
    EXPECT_EQ(line.section(u'\t', 6, 6), QStringLiteral("Ann B"));
    // CR and LF each become a blank, which gives two blanks between the lines.
    EXPECT_EQ(line.section(u'\t', 8, 8), QStringLiteral("line one  line two"));
}

class VerificationLogFile : public ::testing::Test {
  protected:
    QString path() const { return dir.filePath("Verimo_log.txt"); }
    // Writes the lines scrambled, as they stand.
    void writeLines(const QStringList& lines) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString& line : lines) file.write(Globals::ScrambleText(line + "\r\n").toUtf8());
    }
    QString shownInViewer() {
        // The viewer reads the path from the shared flags, so that path is set before Form_Load.
        Globals::flags().VerificationLogPath = path();
        Form_Korvo_log viewer;
        viewer.Form_Load();
        return viewer.Text_log->toPlainText();
    }
    QTemporaryDir dir;
};

TEST_F(VerificationLogFile, FirstRunWritesTheHeaderAndTwoEmptyLinesLaterRunsOnlyTheirRecord) {
    ASSERT_TRUE(VerificationLog::Append(path(), sampleRecord()));
    ASSERT_TRUE(VerificationLog::Append(path(), sampleRecord("31C-09999")));

    const QByteArray raw = fileBytes(path());
    // The header is stored scrambled, so its plain words do not appear in the file.
    EXPECT_FALSE(raw.contains("Ser.Nb")) << "the file must not read as plain text";
    EXPECT_TRUE(raw.endsWith("\r\n"));
    const QStringList rawLines = QString::fromUtf8(raw).split(QStringLiteral("\r\n"));
    // Splitting on CRLF gives five lines and the empty piece after the last CRLF.
    ASSERT_EQ(rawLines.size(), 6);  // header, two empty lines, two records, the end
    EXPECT_EQ(Globals::UnscrambleText(rawLines[0]),
              QStringLiteral("Ser.Nb\tDate\tTime\tVerify\tPASS/FAIL\tTemp\tPerform by:\tTAG\tComments"));

    const auto lines = readLines(path());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 5);
    EXPECT_EQ((*lines)[1], QString());
    EXPECT_EQ((*lines)[2], QString());
    EXPECT_EQ((*lines)[3], VerificationLog::RecordLine(sampleRecord()));
    EXPECT_EQ((*lines)[4].section(u'\t', 0, 0), QStringLiteral("31C-09999"));
}

TEST_F(VerificationLogFile, AFileThatCannotBeWrittenIsReported) {
    EXPECT_FALSE(VerificationLog::Append(dir.filePath("missing/Verimo_log.txt"), sampleRecord()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("a_folder"));
    // The folder's own path is given as the log file.
    EXPECT_FALSE(VerificationLog::Append(dir.filePath("a_folder"), sampleRecord()));
    // Neither waits for a reader of a FIFO nor loses the record in a device.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(VerificationLog::Append(fifo, sampleRecord()));
    EXPECT_FALSE(VerificationLog::Append("/dev/null", sampleRecord()));
    EXPECT_FALSE(VerificationLog::ReadLines(dir.filePath("missing/Verimo_log.txt")).lines);
}

TEST_F(VerificationLogFile, ViewerPadsEachFieldToItsColumn) {
    // A missing file gives the message in place of rows.
    EXPECT_EQ(Form_Korvo_log::LogText(path()), QStringLiteral("No Verimo Log File Found"));

    VerificationLogRecord longName = sampleRecord();
    longName.PerformedBy = QStringLiteral("A name longer than sixteen");
    ASSERT_TRUE(VerificationLog::Append(path(), sampleRecord()));
    ASSERT_TRUE(VerificationLog::Append(path(), longName));
    const QStringList rows = Form_Korvo_log::LogText(path()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 6);
    // The columns are 9, 17, 10, 10, 10, 8, 16, 8 and 20 characters wide: 108 in all.
    EXPECT_EQ(rows[0], QStringLiteral("Ser.Nb   Date             Time      Verify    PASS/FAIL Temp    "
                                      "Perform by:     TAG     Comments            "));
    // Each empty line is shown as a full row of blanks.
    EXPECT_EQ(rows[1], QString(108, u' '));
    EXPECT_EQ(rows[2], QString(108, u' '));
    EXPECT_EQ(rows[3], QStringLiteral("31C-04127March 02 2026    10:00:00  0.42      Verimo PASS  71.6 F Ann"
                                      "             FT-101  after service       "));
    // A field wider than its column is shown whole and pushes the rest on.
    EXPECT_TRUE(rows[4].contains(QStringLiteral(" 71.6 F A name longer than sixteenFT-101  after")));
}

TEST_F(VerificationLogFile, ViewerRepeatsTheLastFieldOfAShortLine) {
    // The header is written trimmed, without its empty lines, so the rows are the header, the
    // record and the piece after the last CRLF.
    writeLines({VerificationLog::HeaderText().trimmed(), "S1\tMay 01 2026"});
    const QStringList rows = Form_Korvo_log::LogText(path()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3);
    // The missing columns repeat the last field; "May 01 2026" is 11 characters, so the Temp and
    // TAG columns, 8 wide, show it whole and without padding.
    EXPECT_EQ(rows[1], QStringLiteral("S1       ") + QStringLiteral("May 01 2026").leftJustified(17) +
                           QStringLiteral("May 01 2026").leftJustified(10) +
                           QStringLiteral("May 01 2026").leftJustified(10) +
                           QStringLiteral("May 01 2026").leftJustified(10) + QStringLiteral("May 01 2026") +
                           QStringLiteral("May 01 2026").leftJustified(16) + QStringLiteral("May 01 2026") +
                           QStringLiteral("May 01 2026").leftJustified(20));
}

TEST_F(VerificationLogFile, ViewerWindowShowsTheLogOfTheSharedPath) {
    ASSERT_TRUE(VerificationLog::Append(path(), sampleRecord()));
    Globals::flags().VerificationLogPath = path();
    Form_Korvo_log viewer;
    viewer.Form_Load();
    EXPECT_TRUE(viewer.windowTitle().startsWith("Meradyn Q31x/Q32x "));
    EXPECT_TRUE(viewer.windowTitle().endsWith(" Verimo  Log"));
    EXPECT_TRUE(viewer.Text_log->toPlainText().contains("31C-04127March 02 2026"));
    EXPECT_TRUE(viewer.Text_log->font().fixedPitch());
}

TEST_F(VerificationLogFile, ViewerShowsEveryLineWholeWithWhatLiesBeyondTheLastColumnInIt) {
    // A field with a TAB in it, from a file that was written without the cleaning of the fields.
    const QString record =
        "31C-04127\tMarch 02 2026\t10:00:00\t0.42\tVerimo PASS \t 71.6 F\tAnn\tFT-101\tafter\tservice";
    writeLines({VerificationLog::HeaderText().trimmed(), "", "", record});
    const QStringList rows = shownInViewer().split(u'\n');
    ASSERT_GE(rows.size(), 4);
    // The tenth field stays in the comment column with its TAB: "after\tservice" is 13 characters,
    // padded to 20.
    EXPECT_TRUE(rows[3].endsWith("FT-101  after\tservice       ")) << rows[3].toStdString();
    EXPECT_TRUE(rows[3].startsWith("31C-04127March 02 2026"));
}

TEST_F(VerificationLogFile, ViewerSaysSoWhenAFileHoldsNoLineOfTheLog) {
    QByteArray binary;
    // 37 is odd, so over each 256 steps this formula goes through all 256 byte values.
    for (int i = 0; i < 4096; ++i) binary += char((i * 37 + 11) % 256);
    const std::pair<const char*, QByteArray> files[] = {
        {"binary", binary},
        {"plain text", "some notes\r\nnot a log\tat all\r\n"},
        {"empty", ""},
    };
    for (const auto& [kind, bytes] : files) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(shownInViewer(), "The file " + path() + " holds no Verimo log line.") << kind;
    }
}
