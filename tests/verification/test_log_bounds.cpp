/*
 * Checks the bound on the size of the verification log that the viewer and the certificate will
 * read. Files that are not regular files, and files over VerificationLog::MaxFileBytes, must be
 * refused by name, with neither a viewer nor a PDF made. A file of exactly the bound must be
 * shown, with its overlong last line cut, and the certificate must still find the meter's last
 * record in it. A file holding the most lines the bound allows must show no more than
 * Form_Korvo_log::MaxShownRows rows, yet the certificate must search all of it. Each test writes
 * its log through the scrambler, opens the window, clicks its buttons and then inspects the
 * visible viewer windows and the PDF viewer's record.
 */
#include <sys/stat.h>
#include <sys/types.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "link/meter_units.h"
#include "reports/report_engine.h"
#include "tests/support/scripted_prompts.h"
#include "tests/verification/verification_fixture.h"
#include "verification/form_korvo_log.h"
#include "verification/log_scramble.h"
#include "verification/verification_log.h"
#include "verification/verification_windows.h"

namespace {

// Gathers the visible top-level log viewers, so a test can tell whether a click opened one and
// TearDown can delete any that are left.
QList<Form_Korvo_log*> shownViewers() {
    QList<Form_Korvo_log*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<Form_Korvo_log*>(w); viewer && viewer->isVisible()) found << viewer;
    return found;
}

// Every field as wide as its column, so that a row of the viewer is 108 characters.
const QString record =
    "31C-04127\tMarch 02 2026    \t10:00:00  \t0.42      \tPASS      \t 71.6 F \t"
    "Ann Lee         \tFT-101  \tafter service";

// The log's header and two empty lines, one record, and a last line of this
// meter whose comment runs on in TABs until the file is `size` bytes long.
void writeLog(const QString& path, qint64 size) {
    // Each line is scrambled and ended with CRLF, as the log stores it.
    QByteArray bytes;
    for (const QString& line :
         {VerificationLog::HeaderText(), record, QString(record).replace("10:00:00", "23:59:58") + "\t"})
        bytes += Globals::ScrambleText(line).toUtf8() + "\r\n";
    // Dropping the last CRLF lets the TAB filler below carry on the last line, so its comment
    // field grows instead of a new line starting.
    bytes.chop(2);
    // With N bytes written so far, size - N - 2 TABs plus the closing CRLF make the file exactly
    // size bytes; TAB is left as it is by the scrambler, so it reads back as TABs.
    bytes += QByteArray(size - bytes.size() - 2, '\t') + "\r\n";
    QFile file(path);
    // An ASSERT in this void helper returns only from the helper, and the test goes on with
    // whatever was written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), size);
}

class LogBoundsTest : public VerificationTest {
  protected:
    // The base SetUp runs first, and only then are the units reset and the windows installed on
    // its mainWindow.
    void SetUp() override {
        VerificationTest::SetUp();
        Timer_wait::resetUnits();
        VerificationWindows::install(*mainWindow);
    }

    // Viewers still open are deleted before the base TearDown, so the next test starts with none
    // on screen.
    void TearDown() override {
        for (Form_Korvo_log* shown : shownViewers()) delete shown;
        VerificationTest::TearDown();
    }

    RecordingViewer pdfViewer;
};

}  // namespace

// Each path is refused twice, once by the log button and once through the certificate's error
// message; a FIFO with no writer would block an open for reading, so the test would hang if it
// were read.
TEST_F(LogBoundsTest, AnythingButALogFileWithinTheBoundIsRefusedByNameBeforeItIsRead) {
    const QString fifo = logDir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = logDir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString over = logDir.filePath("over.txt");
    // One byte over the bound is the smallest file that must be refused.
    writeLog(over, VerificationLog::MaxFileBytes + 1);
    const std::pair<QString, const char*> refused[] = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {folder, "is not a regular file"},
        {over, "is larger than 16 MB"},
    };
    Form_Zero_check& w = openWindow();
    for (const auto& [path, why] : refused) {
        w.Text_log_filename->setText(path);
        const QString refusal = "The Verimo log " + path + " " + why;
        // Both expected messages are queued before their clicks; allAnswered then shows that both
        // appeared.
        ScriptedPrompts prompts;
        prompts.answerMessage(refusal);
        w.Command_log->click();
        EXPECT_TRUE(shownViewers().isEmpty()) << path.toStdString();
        prompts.answerMessage("Error while creating Verimo certificate: " + refusal);
        w.Command_certificate->click();
        EXPECT_TRUE(prompts.allAnswered()) << path.toStdString();
        EXPECT_TRUE(pdfViewer.opened.isEmpty()) << path.toStdString();
    }
    // No PDF may have been written for any of the refused paths.
    EXPECT_TRUE(QDir(logDir.path()).entryList({"*.pdf"}).isEmpty());
}

// A file of exactly MaxFileBytes is accepted.
TEST_F(LogBoundsTest, ALogJustWithinTheBoundIsShownWithItsOverlongLineCut) {
    const QString path = logDir.filePath("Verimo_log.txt");
    writeLog(path, VerificationLog::MaxFileBytes);
    Form_Zero_check& w = openWindow();
    w.Command_log->click();
    ASSERT_EQ(shownViewers().size(), 1);
    const QStringList rows = shownViewers().first()->Text_log->toPlainText().split(u'\n');
    // The six rows are the header, two empty lines, the record, the cut line, and the empty piece
    // after the last newline.
    ASSERT_EQ(rows.size(), 6);
    // The record's fields already fill their columns, so removing the TABs gives the row as shown.
    EXPECT_EQ(rows[3], QString(record).remove(u'\t').leftJustified(108));
    const QString cut = rows[4];
    ASSERT_TRUE(rows[5].isEmpty());
    // The first eight fields are 9+17+10+10+10+8+16+8 = 88 characters wide; the ninth field, the
    // comment with its run of TABs, is cut to MaxShownField characters and followed by "...".
    EXPECT_EQ(cut.size(), 88 + Form_Korvo_log::MaxShownField + 3);
    EXPECT_TRUE(cut.startsWith(QString(record).remove(u'\t').replace("10:00:00", "23:59:58") + "\t\t"));
    EXPECT_TRUE(cut.endsWith("\t..."));

    // The certificate still finds the last record of the meter in it.
    w.Command_certificate->click();
    // The PDF is named after the serial number and written in the log's folder.
    ASSERT_EQ(pdfViewer.opened, QStringList{logDir.filePath("31C-04127_Verimo_Cert.pdf")});
    const QString text = pdfText(pdfViewer.opened.first());
    EXPECT_TRUE(text.contains("23:59:58")) << text.toStdString();
    EXPECT_TRUE(text.contains("Ann Lee"));
}

namespace {

// The log's header and its two empty lines, `fill` repeated as long as the
// file stays within the bound, and a last record of the meter; the file's
// number of lines.
qsizetype writeFilledLog(const QString& path, const QString& fill) {
    const QByteArray start = Globals::ScrambleText(VerificationLog::HeaderText() + "\r\n").toUtf8();
    const QByteArray end =
        Globals::ScrambleText(QString(record).replace("10:00:00", "23:59:58") + "\r\n").toUtf8();
    const QByteArray filling = Globals::ScrambleText(fill + "\r\n").toUtf8();
    // The integer division keeps the file within the bound, so at most one fill line's worth of
    // space is left unused.
    const qsizetype times = (VerificationLog::MaxFileBytes - start.size() - end.size()) / filling.size();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(start + filling.repeated(times) + end);
    // The 3 counts the header and the two empty lines that start carries, and the 1 counts the
    // closing record.
    return 3 + times + 1;
}

}  // namespace

// Logs of the most lines the bound holds, of empty lines and of whole
// records: the viewer shows the rows it can, and the certificate finds the
// meter's last record after them all.
TEST_F(LogBoundsTest, ALogOfTheMostLinesTheBoundHoldsIsShownUpToTheViewersRowsAndSearchedWhole) {
    // 78 characters, so each fill line takes 80 bytes with its CRLF, as the next line asserts.
    const QString eighty =
        "31C-04127\tMarch 02 2026\t10:00:00\t0.42\tVerimo PASS \t 71.6 F\tAnn\tFT-101\tchecked.";
    ASSERT_EQ(eighty.size() + 2, 80);
    // Empty lines give the most lines the bound can hold, at 2 bytes each; the whole records are
    // the realistic case.
    for (const QString& fill : {QString(), eighty}) {
        SCOPED_TRACE(fill.toStdString());
        const QString path = logDir.filePath("Verimo_log.txt");
        const qsizetype lines = writeFilledLog(path, fill);
        Form_Zero_check& w = openWindow();
        w.Command_log->click();
        ASSERT_EQ(shownViewers().size(), 1);
        const QString text = shownViewers().first()->Text_log->toPlainText();
        EXPECT_TRUE(text.startsWith("Ser.Nb   Date"));
        // The row after the header is an empty line, padded to the full 108 characters.
        EXPECT_EQ(text.mid(text.indexOf(u'\n') + 1, 109), QString(108, u' ') + "\n");
        // Past MaxShownRows the viewer stops and adds a note line giving the number of lines left
        // out, so the newline count is MaxShownRows + 1.
        if (lines > Form_Korvo_log::MaxShownRows) {
            EXPECT_EQ(text.count(u'\n'), Form_Korvo_log::MaxShownRows + 1);
            EXPECT_TRUE(text.endsWith(QStringLiteral("\nThe other %1 lines of the file %2 are not shown.\n")
                                          .arg(lines - Form_Korvo_log::MaxShownRows)
                                          .arg(path)))
                << text.right(200).toStdString();
        } else {
            // Every line is shown, each ending in a newline, so the newline count equals the
            // file's line count.
            EXPECT_EQ(text.count(u'\n'), lines);
            const QString lastRow = QString(record).replace("10:00:00", "23:59:58").remove(u'\t');
            EXPECT_TRUE(text.endsWith(lastRow.leftJustified(108) + "\n")) << text.right(200).toStdString();
        }
        // Viewers are closed before the certificate is made, so the next pass's size check sees
        // only its own viewer.
        for (Form_Korvo_log* shown : shownViewers()) delete shown;

        pdfViewer.opened.clear();
        w.Command_certificate->click();
        ASSERT_EQ(pdfViewer.opened, QStringList{logDir.filePath("31C-04127_Verimo_Cert.pdf")});
        EXPECT_TRUE(pdfText(pdfViewer.opened.first()).contains("23:59:58"));
        // The window of this pass is deleted before the next pass writes a new log and opens a
        // window of its own.
        delete form.data();
    }
}
