/*
 * Tests Printer::print and Printer::render with fake printers and scripted prompts in place of
 * real ones. print sends a printout to a set-up printer without asking anything. When no printer
 * is set up or the printer fails, it asks whether to keep a PDF, takes a file choice and can retry
 * a failed write. render draws a printout at a given resolution, placing text by character column
 * and placing and sizing pictures in twips. The saved PDF's text is read back with the external
 * pdftotext tool.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/printer.h"
#include "tests/support/fake_printers.h"
#include "tests/support/scripted_prompts.h"

using Printer::Outcome;
using Prompts::Answer;

namespace {

// Three blank lines put the text on the fourth line at column 20, which the render test expects to
// start 19 character widths in; the red 40-by-20 picture goes 1000 twips from the left and 5000
// from the top.
Printer::Printout samplePrintout() {
    Printer::Printout page("Sample");
    for (int i = 0; i < 3; ++i) page.print(" ");
    page.print("Curve of the meter", 20);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    page.paintPicture(picture, 1000, 5000);
    return page;
}

// Needs pdftotext on the path; if it is missing or runs past 30 seconds, the result is empty and
// the containment check fails.
QString pdfText(const QString& path) {
    QProcess process;
    process.start("pdftotext", {"-layout", path, "-"});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The loose thresholds accept red that scaling or antialiasing has blended slightly.
bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

}  // namespace

TEST(Printer, APrinterThatIsSetUpPrintsWithoutAQuestion) {
    FakePrinters printers;
    ScriptedPrompts prompts;
    // The default FakePrinters acts as a working printer, so the page lands in its printed list
    // and no prompt is seen.
    EXPECT_EQ(Printer::print(samplePrintout(), "sample.pdf"), Outcome::Printed);
    ASSERT_EQ(printers.printed.size(), 1u);
    EXPECT_EQ(printers.printed[0].texts()[0].text, "Curve of the meter");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST(Printer, WithoutAWorkingPrinterThePersonCanKeepThePrintoutAsPdf) {
    struct Case {
        const char* what;
        QString printer;
        QString failure;
        const char* question;
        Answer answer;
        bool fileChosen;
        Outcome outcome;
    };
    // An empty printer name means none is set up; a named printer with a failure text fails with
    // that text, and the question quotes it.
    const Case cases[] = {
        {"no printer, kept", "", "", "No printer is set up", Answer::Yes, true, Outcome::SavedAsPdf},
        {"no printer, not kept", "", "", "No printer is set up", Answer::No, false, Outcome::NotPrinted},
        {"no printer, the file dialog cancelled", "", "", "No printer is set up", Answer::Yes, false,
         Outcome::NotPrinted},
        {"a failing printer, kept", "Office", "out of paper", "could not be printed on Office: out of paper",
         Answer::Yes, true, Outcome::SavedAsPdf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // The kept folder does not exist beforehand, so a SavedAsPdf outcome also shows that print
        // creates the file's folder.
        const QString pdf = dir.filePath("kept/printout.pdf");  // its folder is made
        FakePrinters printers(c.printer);
        printers.failure = c.failure;
        ScriptedPrompts prompts;
        prompts.answerMessage(c.question, c.answer);
        // A file is only asked for after Yes, and an empty path acts as a cancelled file dialog.
        if (c.answer == Answer::Yes) prompts.answerFile(c.fileChosen ? pdf : QString());
        EXPECT_EQ(Printer::print(samplePrintout(), "sample.pdf"), c.outcome);
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(QFile::exists(pdf), c.outcome == Outcome::SavedAsPdf);
        if (c.outcome == Outcome::SavedAsPdf) {
            EXPECT_TRUE(pdfText(pdf).contains("Curve of the meter"));
        }
        // No case may send the page to a printer.
        EXPECT_TRUE(printers.printed.empty());
    }
}

TEST(Printer, APdfThatCannotBeWrittenIsReportedAndCanBeWrittenElsewhere) {
    QTemporaryDir dir;
    // A plain file named "a file" makes any path beneath it unwritable, so the first PDF write
    // fails.
    QFile blocker(dir.filePath("a file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = dir.filePath("a file/printout.pdf");
    const QString good = dir.filePath("printout.pdf");
    FakePrinters printers(QString{});
    ScriptedPrompts prompts;
    // The answers follow the order of the questions: keep a PDF, the blocked path, Retry on the
    // write error, then the good path.
    prompts.answerMessage("No printer", Answer::Yes)
        .answerFile(impossible)
        .answerMessage("could not be written", Answer::Retry)
        .answerFile(good);
    EXPECT_EQ(Printer::print(samplePrintout(), "sample.pdf"), Outcome::SavedAsPdf);
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(QFile::exists(good));
    // The third prompt is the write error, and it must offer Retry and Cancel.
    EXPECT_EQ(prompts.seen()[2].buttons, Prompts::Buttons::RetryCancel);
}

TEST(Printer, TextsStandAtTheirColumnAndPicturesAtTheirTwips) {
    constexpr int Dpi = 144;
    QImage page(1200, 1600, QImage::Format_RGB32);
    // The page's dots per meter are set to match 144 dpi, so fonts measured later use the same
    // scale as render.
    page.setDotsPerMeterX(qRound(Dpi / 0.0254));
    page.setDotsPerMeterY(qRound(Dpi / 0.0254));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        Printer::render(samplePrintout(), painter, QRectF(page.rect()), Dpi);
    }
    // 1000 twips from the left and 5000 from the top at 144 dots an inch: 100 and 500;
    // 40 x 20 pixels at 15 twips each: 60 x 30 dots.
    EXPECT_TRUE(isRed(page.pixel(101, 501)));
    EXPECT_TRUE(isRed(page.pixel(158, 528)));
    EXPECT_FALSE(isRed(page.pixel(98, 510)));
    EXPECT_FALSE(isRed(page.pixel(162, 510)));
    EXPECT_FALSE(isRed(page.pixel(120, 532)));
    // The text starts 19 character widths in, on the fourth line.
    int firstInk = -1;
    // Scans columns from left to right over the top 400 rows for the first dark pixel; the picture
    // lies lower, so this pixel is the text's left edge.
    for (int x = 0; x < page.width() && firstInk < 0; ++x)
        for (int y = 0; y < 400; ++y)
            if (qGray(page.pixel(x, y)) < 128) {
                firstInk = x;
                break;
            }
    // A 1-by-1 image at the page's resolution gives metrics for 10-point DejaVu Sans at 144 dpi,
    // the font this check assumes render uses.
    QImage measure(1, 1, QImage::Format_RGB32);
    measure.setDotsPerMeterX(page.dotsPerMeterX());
    measure.setDotsPerMeterY(page.dotsPerMeterY());
    QPainter probe(&measure);
    QFont font("DejaVu Sans");
    font.setPointSizeF(10);
    probe.setFont(font);
    const QFontMetricsF metrics(probe.font(), &measure);
    // Allows half a character width either way, because the average width only approximates the
    // glyphs that are drawn.
    EXPECT_NEAR(firstInk, 19 * metrics.averageCharWidth(), metrics.averageCharWidth() / 2);
}

TEST(Printer, APictureWiderThanThePageIsFittedWhenAsked) {
    constexpr int Dpi = 96;
    QImage page(400, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    // At 96 dpi, 15000 twips is about 1000 dots, far wider than the 400-dot page.
    QImage wide(1000, 100, QImage::Format_RGB32);  // 1000 pixels: 15000 twips, over 10 inches
    wide.fill(Qt::red);
    Printer::Printout printout;
    printout.paintPicture(wide, 0, 0, true);
    {
        QPainter painter(&page);
        Printer::render(printout, painter, QRectF(page.rect()), Dpi);
    }
    // Fitted to 400 dots wide, the 10:1 picture is 40 dots tall, so it is red at x 398 and y 38
    // and white at y 42.
    EXPECT_TRUE(isRed(page.pixel(398, 2)));
    EXPECT_TRUE(isRed(page.pixel(2, 38)));
    EXPECT_FALSE(isRed(page.pixel(2, 42))) << "the height shrinks with the width";
}
