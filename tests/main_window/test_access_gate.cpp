/*
 * Tests the main window's password-guarded buttons against the emulated meter: the value the meter
 * gives for R 17 becomes the login's access level, a password goes out as "S 024 <password>\r",
 * and stored passwords, retries, refusals and trace contents are checked. AccessGateTest sets R 17
 * to 2 before loading the window, so every test starts from a meter that grants level 2 unless it
 * changes the register itself.
 */
#include "link/link_state.h"
#include "main_window/access_codes.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/retries.h"
#include "tests/support/scripted_prompts.h"

namespace {

class AccessGateTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Set before load() so the meter already answers with level 2 when a test first logs in;
        // tests needing a refusal overwrite it afterwards.
        meter.setValue("R 17", "2");
        load();
    }

    // True if any line of the link's comm trace contains the text; the tests use it to show a
    // password that was sent never lands in the trace.
    bool traceHolds(const QString& text) const {
        for (const QString& line : KD7M::linkState().CommTrace)
            if (line.contains(text)) return true;
        return false;
    }
};

}  // namespace

TEST_F(AccessGateTest, TheFirstGuardedButtonAsksAndTheSecondGoesAhead) {
    int configurationOpened = 0;
    int loggerOpened = 0;
    form->openers.configuration = [&] { ++configurationOpened; };
    form->openers.dataLogger = [&] { ++loggerOpened; };
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", "4321");
    form->Command_cfg->click();
    // The second button finds the password stored by the first login, so only one prompt is
    // scripted and seen.
    form->Command_log->click();
    EXPECT_TRUE(prompts.allAnswered());
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_TRUE(prompts.seen()[0].masked);
    EXPECT_EQ(prompts.seen()[0].title, "Meradyn Password Entry");
    EXPECT_EQ(configurationOpened, 1);
    EXPECT_EQ(loggerOpened, 1);
    EXPECT_EQ(AccessGate::LoginAccessLevel(), 2);
    // Counted with retries folded, so a login repeated after a missed wait still counts as one
    // sending.
    EXPECT_EQ(sendingsStartingWith("S 024 4321\r"), 1);
    EXPECT_FALSE(traceHolds("4321"));
}

TEST_F(AccessGateTest, TheKFactorUnlockCodeLogsInWithTheServiceCode) {
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", AccessCodes::KFactorUnlockCode());
    EXPECT_TRUE(form->EnterAndCheckPassword());
    EXPECT_TRUE(Globals::flags().KFactorTableAllowed);
    EXPECT_EQ(Globals::flags().EnteredPassword, AccessCodes::ServiceAccessCode());
    EXPECT_EQ(sendingsStartingWith(("S 024 " + AccessCodes::ServiceAccessCode() + "\r").toStdString()), 1);
    EXPECT_FALSE(traceHolds(AccessCodes::ServiceAccessCode()));
}

TEST_F(AccessGateTest, ASilentLoginLeavesNoPasswordSoTheNextButtonAsksAgain) {
    int opened = 0;
    form->openers.configuration = [&] { ++opened; };
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", "4321").answerMessage("No Answer Detected");
    prompts.answerInput("Enter Password:", "4321");
    // The meter stays silent for the login, so "No Answer Detected" follows, EnteredPassword stays
    // "-", and the next click prompts again.
    meter.setFault(MeterEmulator::Fault::Silent, 4);
    form->Command_cfg->click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Globals::flags().EnteredPassword, "-");
    form->Command_cfg->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Globals::flags().EnteredPassword, "4321");
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(AccessGateTest, AWrongPasswordOrCancelStopsTheButton) {
    meter.setValue("R 17", "0");
    int opened = 0;
    form->openers.verification = [&] { ++opened; };
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", "1").answerMessage("Wrong password");
    // An empty answer acts as a cancel: the click after it sends no request at all.
    prompts.answerInput("Enter Password:", "");
    form->Command_zero_check->click();
    EXPECT_EQ(Globals::flags().EnteredPassword, "-");
    meter.clearRequests();
    form->Command_zero_check->click();
    EXPECT_TRUE(meter.requests().empty());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(AccessGateTest, AnAccessLevelNoIntCanHoldIsNoGrant) {
    // Each value lies outside int's range (about ±2.147e9), so the reply is treated as no grant
    // and answered with "Wrong password".
    for (const char* level : {"1e10", "-1e10", "3e9"}) {
        meter.setValue("R 17", level);
        ScriptedPrompts prompts;
        prompts.answerInput("Enter Password:", "4321").answerMessage("Wrong password");
        EXPECT_FALSE(form->EnterAndCheckPassword()) << level;
        EXPECT_EQ(AccessGate::LoginAccessLevel(), 0) << level;
        EXPECT_EQ(Globals::flags().EnteredPassword, "-") << level;
        EXPECT_TRUE(prompts.allAnswered()) << level;
    }
}

TEST_F(AccessGateTest, APasswordThatCannotBeSentIsRefusedBeforeAnythingIsSent) {
    int opened = 0;
    form->openers.configuration = [&] { ++opened; };
    // Twenty-three characters is the longest accepted password; the loop's last case has 24 and is
    // refused.
    const QString longest(23, u'7');
    for (const QString& password :
         {QString("12\r34"), QString("12\t4"), QString::fromUtf8("pässwort"), longest + "7"}) {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter Password:", password);
        prompts.answerMessage(
            "This password cannot be sent to the meter. A password holds at most 23 characters, printable "
            "ASCII only (no accented letters, tabs or line breaks).");
        meter.clearRequests();
        form->Command_cfg->click();
        EXPECT_TRUE(prompts.allAnswered()) << password.toStdString();
        EXPECT_TRUE(meter.requests().empty()) << password.toStdString();
        EXPECT_EQ(Globals::flags().EnteredPassword, "-");
    }
    EXPECT_EQ(opened, 0);
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", longest);
    form->Command_cfg->click();
    EXPECT_EQ(opened, 1);
    // Once, and once more only after a wait that a busy machine let run out.
    const int logins = requestsStartingWith(("S 024 " + longest + "\r").toStdString());
    EXPECT_GE(logins, 1);
    EXPECT_LE(logins - 1, Retries::failedWaits());
}

TEST_F(AccessGateTest, ResetTotalSendsTheResetAndReportsAMissingReply) {
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", "4321");
    form->Command_reset_total->click();
    // No second password prompt appears for the second click, because the first login's password
    // is still stored.
    EXPECT_EQ(sendingsStartingWith("S 57 2\r"), 1);
    prompts.answerMessage("No response detected");
    meter.setFault(MeterEmulator::Fault::Silent, 4);
    form->Command_reset_total->click();
    EXPECT_TRUE(prompts.allAnswered());
}

// No openers are set, so each button must do nothing: no prompt, no request to the meter, and no
// simulation request.
TEST_F(AccessGateTest, AButtonWithoutItsWindowDoesNothing) {
    ScriptedPrompts prompts;
    for (QPushButton* b : {form->Command_cfg, form->Command_log, form->Command_sim, form->Command_zero_check,
                           form->Command_chart, form->Command_event_log})
        b->click();
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_TRUE(meter.requests().empty());
    EXPECT_FALSE(Globals::flags().SimulationRequested);
}
