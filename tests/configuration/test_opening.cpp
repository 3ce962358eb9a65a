/*
 * Checks opening the configuration window from the main form's configure button through the
 * fixture's open(). It covers which controls and captions each access code gives, and the single
 * critical prompt that refuses a meter of another model or one that stays silent. It also covers
 * the password prompt that comes first when none has been entered, and a second click bringing the
 * open window forward. The open flag in Globals::flags() is expected to follow the window's
 * lifetime. Each loop that opens more than once closes the window and waits for it to unload
 * before the next pass.
 */
#include "app_version.h"
#include "link/kd7m.h"
#include "main_window/access_codes.h"
#include "tests/configuration/config_window_fixture.h"

namespace {

// The title the window must carry, built from the three AppVersion parts joined by points.
QString designCaption() {
    return QStringLiteral("Meradyn Q31x/Q32x %1.%2.%3 Configure")
        .arg(AppVersion::Major)
        .arg(AppVersion::Minor)
        .arg(AppVersion::Revision);
}

}  // namespace

TEST_F(ConfigWindowTest, TheEnteredCodeDecidesTheKFactorBoxAndTheButtonCaption) {
    struct Case {
        QString password;
        bool kFactorShown;
        const char* buttonCaption;
    };
    // Only the service code turns the button caption to "Please Wait". The report code shows the
    // K-factor box and label but leaves "Configure", and an ordinary password hides both.
    const Case cases[] = {
        {AccessCodes::ServiceAccessCode(), true, "Please Wait"},
        {AccessCodes::ReportAccessCode(), true, "Configure"},
        {OrdinaryPassword, false, "Configure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kFactorShown ? "a K-factor code" : "an ordinary code");
        // The caption is reset on each pass, so the expected caption can only come from this
        // opening and not from the pass before.
        form->Command_cfg->setText("Configure");
        ASSERT_TRUE(open(c.password));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), designCaption());
        EXPECT_EQ(window->Text_kfact->isVisible(), c.kFactorShown);
        EXPECT_EQ(window->Label_kfact->isVisible(), c.kFactorShown);
        EXPECT_EQ(form->Command_cfg->text(), c.buttonCaption);
        EXPECT_TRUE(Globals::flags().ConfigWindowOpen);
        // The page timer is running while the window closes, so waitUntilUnloaded checks unloading
        // with a tick still due.
        window->Timer_page_update.start();
        window->close();
        ASSERT_TRUE(waitUntilUnloaded());
        EXPECT_FALSE(Globals::flags().ConfigWindowOpen);
    }
}

TEST_F(ConfigWindowTest, AMeterOfAnotherModelOrNoneGetsTheCriticalMessageAndNoWindow) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent meter" : "another model");
        // Both passes report another model in R 23. The second pass also adds the Silent fault
        // with its count, and each pass expects exactly one critical prompt and no open flag.
        meter.setValue("R 23", "Q30x V6.10");
        if (silent) meter.setFault(MeterEmulator::Fault::Silent, 8);
        ScriptedPrompts prompts;
        prompts.answerMessage(
            "Meter is not model Q31x/Q32x. Please visit the Tamrik website to download the "
            "correct Meradyn software.");
        EXPECT_FALSE(open());
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.seen()[0].icon, Prompts::Icon::Critical);
        EXPECT_EQ(prompts.seen()[0].title, "Meradyn Q31x/Q32x");
        EXPECT_FALSE(Globals::flags().ConfigWindowOpen);
    }
}

// The fixture's own check: a model check whose replies all missed their
// time-out is closed and clicked again, as a person would.
TEST_F(ConfigWindowTest, AModelCheckThatGotNoReplyIsClickedAgain) {
    // Unlike the silent pass above, R 23 keeps the fixture's value here, and open() is expected to
    // succeed once the silent replies are used up.
    meter.setFault(MeterEmulator::Fault::Silent, 8);
    ASSERT_TRUE(open());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ConfigWindowTest, WithoutAPasswordTheEntryComesFirstAndAFailedOneOpensNothing) {
    // R 17, the register the page tick reads for the level line, is set to "0" before the wrong
    // password is tried.
    meter.setValue("R 17", "0");
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Password:", "1111").answerMessage("Wrong password");
    // EnteredPassword set to "-" makes the click ask for a password first. The scripted "1111" is
    // answered with "Wrong password", after which no window exists and no R 23 model read was
    // sent.
    Globals::flags().EnteredPassword = "-";
    // Requests are cleared so that only those caused by this click are counted.
    meter.clearRequests();
    form->Command_cfg->click();
    EXPECT_EQ(ConfigWindow::current(), nullptr);
    EXPECT_EQ(requestsStartingWith("R 23"), 0);
}

TEST_F(ConfigWindowTest, TheKFactorTableButtonFollowsTheUnlockAtEveryActivation) {
    ASSERT_TRUE(open());
    EXPECT_FALSE(window->Command_kfactor_table->isVisible());
    // The flag is set only after opening, so Form_Activate alone must show the button, and it must
    // do so without reading from the meter.
    Globals::flags().KFactorTableAllowed = true;
    window->Form_Activate();
    EXPECT_TRUE(window->Command_kfactor_table->isVisible());
    EXPECT_TRUE(sent().empty()) << "a later activation reads nothing";
}

// The level line has two forms. After opening it reads "Password Level: N" with a space, taken
// from the entered code (LevelOneCode gives 1). The page tick, through UpdatePasswordLevel, writes
// "Password Level:N" without a space from the meter's level.
TEST_F(ConfigWindowTest, ThePasswordLevelLineStartsFromTheCodeAndThenShowsTheMetersLevel) {
    ASSERT_TRUE(open(AccessCodes::LevelOneCode()));
    EXPECT_EQ(window->lblPasswordLevel->text(), "Password Level: 1");
    window->Timer_page_update_Timer();
    EXPECT_EQ(window->lblPasswordLevel->text(), "Password Level:2");
    window->close();
    window->Timer_page_update.start();
    ASSERT_TRUE(waitUntilUnloaded());

    // Reopened with the default code, the line shows level 2 in the spaced form. A silent meter
    // then makes UpdatePasswordLevel show 0.
    ASSERT_TRUE(open());
    EXPECT_EQ(window->lblPasswordLevel->text(), "Password Level: 2");
    meter.setFault(MeterEmulator::Fault::Silent);
    window->UpdatePasswordLevel();
    EXPECT_EQ(window->lblPasswordLevel->text(), "Password Level:0");
}

TEST_F(ConfigWindowTest, TheEmulatedMeterGrantsTheLevelOfTheCodeItHolds) {
    // The emulator grants the level stored under P 4321 once "S 024 4321" is sent, and "S 24 ?"
    // takes the level back to 0.
    meter.setValue("P 4321", "1");
    ASSERT_TRUE(open());
    QString reply;
    KD7M::SendCommandAndPause("S 024 4321\r", reply);
    window->UpdatePasswordLevel();
    EXPECT_EQ(window->lblPasswordLevel->text(), "Password Level:1");
    KD7M::SendCommandAndPause("S 24 ?\r", reply);
    window->UpdatePasswordLevel();
    EXPECT_EQ(window->lblPasswordLevel->text(), "Password Level:0");
}

TEST_F(ConfigWindowTest, OpeningAgainWhileOpenBringsTheSameWindowForward) {
    ASSERT_TRUE(open());
    form_unit_select1* first = window;
    // A second click must not load again: the same window stays current and no R 029 read is sent.
    form->Command_cfg->click();
    EXPECT_EQ(ConfigWindow::current(), first);
    EXPECT_EQ(requestsStartingWith("R 029"), 0) << "no second load";
}

TEST_F(ConfigWindowTest, ClockOptionOffHidesTheClockAndDailyTotalButtons) {
    // R 132 at "1" shows both clock buttons and "0" hides them. The window is closed and unloaded
    // between the two openings so that each pass loads afresh.
    for (const char* option : {"1", "0"}) {
        meter.setValue("R 132", option);
        ASSERT_TRUE(open());
        const bool shown = option[0] == '1';
        EXPECT_EQ(window->Command_set_rtc->isVisible(), shown);
        EXPECT_EQ(window->Command_24_hrs->isVisible(), shown);
        window->close();
        window->Timer_page_update.start();
        ASSERT_TRUE(waitUntilUnloaded());
    }
}
