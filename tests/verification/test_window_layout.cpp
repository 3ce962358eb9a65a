#include <QLayout>
#include <tuple>

#include "tests/support/layout_checks.h"
#include "tests/verification/verification_fixture.h"
#include "verification/form_korvo_log.h"
#include "verification/verification_judgement.h"

// The verification window and the log viewer, their texts in their own room:
// the window after a run, with every verdict and a progress of the most
// digits, the boxes with the longest entries they keep.
class VerificationLayoutTest : public VerificationTest {};

TEST_F(VerificationLayoutTest, TheWindowShowsEveryVerdictAndItsProgressWhole) {
    Form_Zero_check& window = openWindow();
    window.show();
    window.layout()->activate();
    // A path has no bound: its box scrolls.
    const QList<const QWidget*> path{window.Text_log_filename};
    LayoutChecks::expectControlsApart(&window);
    LayoutChecks::expectTextsFit(&window, path);
    // A difference of the most digits that the meter reports, in each verdict.
    for (auto [difference, sensorFailure, failLimit] :
         {std::tuple{-0.99, false, 5.0}, {-4.99, false, 5.0}, {-999.99, false, 5.0}, {0.0, true, 5.0}}) {
        window.Label_result->setText(
            VerificationJudgement::Judge(difference, sensorFailure, failLimit).caption);
        LayoutChecks::expectTextsFit(&window, path);
    }
    window.Command_verify->setText("  Verifying   " + shown("-999.99") + "     999");
    LayoutChecks::expectTextsFit(&window, path);
}

TEST_F(VerificationLayoutTest, TheLogViewerShowsItsTextsWhole) {
    Form_Korvo_log viewer;
    viewer.show();
    LayoutChecks::expectControlsApart(&viewer);
    LayoutChecks::expectTextsFit(&viewer);
}
