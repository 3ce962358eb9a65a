#include <functional>

#include "reports/config_report.h"
#include "reports/log_reports.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/layout_checks.h"

// The spreadsheet window of each report as it stands when the report is
// exported: every text of its cells whole, as the printout shows it, to the
// fraction of a pixel that the view elides a text for, and in height.
namespace {

class CheckingViewer : public CapturingViewer {
  public:
    bool open(const QString& path) override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Spreadsheet::SheetWindow*>(w); window && window->isVisible()) {
                ++windows;
                std::vector<LayoutChecks::Cut> found = LayoutChecks::cutTexts(window);
                // As the view draws them, to the fraction of a pixel and in height.
                const QTableView* view = window->view();
                const std::vector<LayoutChecks::Cut> drawn = LayoutChecks::cutCellTexts(
                    view, 0, 0, view->model()->rowCount() - 1, view->model()->columnCount() - 1);
                found.insert(found.end(), drawn.begin(), drawn.end());
                for (const LayoutChecks::Cut& cut : found)
                    cuts
                        << QString("%1 needs %2 px, has %3").arg(cut.text).arg(cut.needed).arg(cut.available);
            }
        return CapturingViewer::open(path);
    }
    int windows = 0;
    QStringList cuts;
};

class ReportWindowLayoutTest : public ReportTest {};

TEST_F(ReportWindowLayoutTest, EachReportsSheetWindowShowsItsCellsWhole) {
    // Each report with the answers to its questions.
    const std::vector<std::pair<const char*, std::function<void(ScriptedPrompts&)>>> reports{
        {"24 hours", [&](ScriptedPrompts&) { Reports::Display_24hrs_log(*mainWindow); }},
        {"configuration", [&](ScriptedPrompts&) { Reports::Command_config_log_Click(*mainWindow); }},
        {"event",
         [&](ScriptedPrompts& prompts) {
             prompts.answerInput("Enter number of records to read", "20");
             prompts.answerInput("Enter Event starting record number (1-5000)", "1");
             Reports::Display_event_log(*mainWindow);
         }},
        {"HXL",
         [&](ScriptedPrompts& prompts) {
             prompts.answerInput("Enter number of records to read", "20");
             prompts.answerInput("Enter Event starting record number (1-5000)", "1");
             Reports::Display_HXL_log(*mainWindow);
         }},
    };
    for (const auto& [name, run] : reports) {
        CheckingViewer checking;
        {
            ScriptedPrompts prompts;
            run(prompts);
        }
        EXPECT_EQ(checking.windows, 1) << name;
        EXPECT_EQ(checking.cuts, QStringList{}) << name;
        if (std::string(name) == "24 hours") {
            EXPECT_EQ(checking.text("C14"), "Meter Serial Number:");
        }
    }
}

}  // namespace
