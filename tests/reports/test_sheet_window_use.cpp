/*
 * Checks what a user can do with the spreadsheet window that a report run leaves open: save the
 * workbook and export it as a PDF through its buttons, or cancel both file choices. Each test gets
 * the window from leftOpenWindow() and scripts the file prompts in the order the two buttons ask
 * them.
 */
#include <QFileInfo>
#include <QPushButton>

#include "platform/spreadsheet/workbook.h"
#include "tests/reports/report_fixture.h"

namespace {

// What a user does with the spreadsheet window that a report run left open.
class SheetWindowUseTest : public ReportTest {
  protected:
    // Uses EXPECT instead of ASSERT because gtest's fatal assertions need a function returning
    // void. A failed step still returns the window, and each caller checks that window for null.
    Spreadsheet::SheetWindow* leftOpenWindow() {
        Reports::ReportRun run;
        EXPECT_TRUE(Reports::OpenReportTemplate(run, "KD7M_cfg_log.xls", "Cfg_log").ok());
        EXPECT_TRUE(run.cell("D20").setValue(QString("SCFM")).ok());
        Spreadsheet::SheetWindow* window = run.application->window();
        return window;  // the run ends here without quitting: the window stays with the user
    }
};

TEST_F(SheetWindowUseTest, SavesTheWorkbookAndExportsItAsPdf) {
    Spreadsheet::SheetWindow* window = leftOpenWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    const QString workbook = home.filePath("my report.xlsx");
    const QString pdf = home.filePath("my report.pdf");
    ScriptedPrompts prompts;
    // The answers are used in order: the first by Save As, the second by the PDF export.
    prompts.answerFile(workbook).answerFile(pdf);
    window->saveAsButton()->click();
    window->exportPdfButton()->click();
    EXPECT_TRUE(QFileInfo(workbook).size() > 0);
    EXPECT_EQ(viewer.opened, QStringList{pdf});
    EXPECT_TRUE(pdfText(pdf).contains("SCFM"));
}

TEST_F(SheetWindowUseTest, CancelledChoiceWritesNothing) {
    Spreadsheet::SheetWindow* window = leftOpenWindow();
    ASSERT_TRUE(window);
    ScriptedPrompts prompts;
    // An empty answer is a cancelled file choice, one for each button, so neither the viewer nor
    // the home folder may see a file.
    prompts.answerFile("").answerFile("");
    window->saveAsButton()->click();
    window->exportPdfButton()->click();
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 0);
}

}  // namespace
