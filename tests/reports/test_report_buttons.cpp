/*
 * Exercises the four report buttons that InstallReportOpeners wires up, driven from one table that
 * gives each button's caption, member pointer, PDF base name and whether the report asks for a
 * record range. The first test clicks a button again at every turn of the event loop during its
 * own run. It expects one login, one read of "R 034" and one PDF, and then a fresh run on a later
 * click. The second test makes the viewer fail to start and expects a message that names the PDF
 * path, with the PDF itself written.
 */
#include <QFileInfo>

#include "reports/report_buttons.h"
#include "tests/reports/report_fixture.h"

namespace {

// A pointer to the Form_main member lets one loop reach every button through the same table.
struct ReportButton {
    const char* caption;
    QPushButton* Form_main::*button;
    const char* pdfBaseName;
    bool asksRange;  // the event and HXL reports ask for a record range first
};

const ReportButton reportButtons[] = {
    {"Config Log", &Form_main::Command_config_log, "KD7M_config_log", false},
    {"Event Log", &Form_main::Command_event_log, "KD7M_events_log", true},
    {"HXL Log", &Form_main::Command_hxl_log, "KD7M_HXL_log", true},
    {"24 Hour Log", &Form_main::Command_tot24_log, "KD7M_24hrs_log", false},
};

class ReportButtonTest : public ReportTest {
  protected:
    // The openers are installed after the fixture's setup so that each click starts its report.
    void SetUp() override {
        ReportTest::SetUp();
        Reports::InstallReportOpeners(*mainWindow);
    }

    // Scripts the two range prompts only for the reports that ask for them. The others would leave
    // those answers unused.
    static void answerRange(ScriptedPrompts& prompts, const ReportButton& report) {
        if (!report.asksRange) return;
        prompts.answerInput("Enter number of records to read", "50");
        prompts.answerInput("Enter Event starting record number (1-5000)", "1");
    }
};

TEST_F(ReportButtonTest, AClickOnTheButtonWhileItsReportRunsIsIgnored) {
    for (const ReportButton& report : reportButtons) {
        QPushButton* button = (*mainWindow).*report.button;
        ASSERT_EQ(button->text(), report.caption);
        meter.clearRequests();
        viewer.opened.clear();
        // The user clicks again at every turn of the event loop while the report
        // waits for the meter or for its PDF.
        int clicksDuringRun = 0;
        QTimer again;
        // Every click from this timer lands while the report is still running.
        QObject::connect(&again, &QTimer::timeout, [&] {
            ++clicksDuringRun;
            button->click();
        });
        again.start(0);
        {
            ScriptedPrompts prompts;  // a second run would ask for its range again
            answerRange(prompts, report);
            button->click();
            EXPECT_TRUE(prompts.allAnswered()) << report.caption;
        }
        again.stop();
        EXPECT_GT(clicksDuringRun, 0) << report.caption;
        EXPECT_EQ(viewer.opened, QStringList{pdfPath(report.pdfBaseName)}) << report.caption;
        // One "S 024" per report run shows that none of the clicks made during the run started a
        // second one.
        EXPECT_EQ(sendingsStartingWith("S 024").size(), 1u) << report.caption << ": one login, one run";
        EXPECT_EQ(sendingsStartingWith("R 034").size(), 1u) << report.caption;

        // Once the report has ended the button runs it again.
        ScriptedPrompts prompts;
        answerRange(prompts, report);
        button->click();
        // viewer.opened was not cleared since the first run, so a second entry means the later
        // click ran the report again.
        EXPECT_EQ(viewer.opened.size(), 2) << report.caption;
        EXPECT_TRUE(link().LivePollingEnabled);
    }
}

TEST_F(ReportButtonTest, APdfThatNoProgramCanShowIsNamedToTheUser) {
    // With the viewer unable to start, every report must report the path of the PDF it wrote.
    viewer.starts = false;
    for (const ReportButton& report : reportButtons) {
        const QString pdf = pdfPath(report.pdfBaseName);
        ScriptedPrompts prompts;
        answerRange(prompts, report);
        prompts.answerMessage("The PDF file was written to " + pdf + ", but no program could be started");
        ((*mainWindow).*report.button)->click();
        EXPECT_TRUE(prompts.allAnswered()) << report.caption;
        // The file exists and is not empty, so the export succeeded even though nothing could show
        // it.
        EXPECT_GT(QFileInfo(pdf).size(), 0) << report.caption;
        EXPECT_TRUE(link().LivePollingEnabled);
        EXPECT_TRUE(mainWindow->Text_please_wait->isHidden());
    }
}

}  // namespace
