/*
 * Each test opens the configuration window through the fixture, clicks its buttons and checks what
 * the meter emulator received. ScriptedPrompts answers any message box that a click raises. The
 * tests cover action buttons confirmed or refused, an action the meter never answers, exit waiting
 * on the page timer, the wait label's flashing, and how the RS485 dialog is reused and outlives
 * the window.
 */
#include "configuration/form_rs485.h"
#include "configuration/modeless_dialog.h"
#include "tests/configuration/config_window_fixture.h"

using ButtonTest = ConfigWindowTest;

TEST_F(ButtonTest, EachActionButtonSendsItsActionOnceConfirmed) {
    ASSERT_TRUE(open());
    struct Case {
        QPushButton* form_unit_select1::*button;
        const char* question;  // "" when the button asks nothing
        Prompts::Answer answer;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {&form_unit_select1::Command_reset_total, "", Prompts::Answer::Ok, {"S 57 2\r"}},
        {&form_unit_select1::Command_Set_Database_CRC,
         "You are about to re-calculate and set the CRC for critical data.  OK to proceed ?",
         Prompts::Answer::Ok,
         {"S 57 159\r"}},
        {&form_unit_select1::Command_Set_Database_CRC, "re-calculate", Prompts::Answer::Cancel, {}},
        {&form_unit_select1::Command_clear_24hrs_total,
         "Do you want to clear the 24 Hrs Total log?",
         Prompts::Answer::Yes,
         {"S 57 180\r"}},
        {&form_unit_select1::Command_clear_24hrs_total, "clear the 24 Hrs", Prompts::Answer::No, {}},
    };
    for (const Case& c : cases) {
        // Requests are cleared per case, so each case compares only the writes its own click
        // caused.
        meter.clearRequests();
        ScriptedPrompts prompts;
        // A question is scripted only when one is given; a Cancel or No answer must leave no
        // write, as the cases with empty lists expect.
        if (*c.question) prompts.answerMessage(c.question, c.answer);
        (window->*c.button)->click();
        EXPECT_TRUE(prompts.allAnswered()) << c.question;
        std::vector<std::string> writes;
        // Only lines beginning with "S " are kept, so any reads a click makes stay out of the
        // comparison.
        for (const std::string& line : Retries::folded(sent()))
            if (line.rfind("S ", 0) == 0) writes.push_back(line);
        EXPECT_EQ(writes, c.writes) << c.question;
    }
}

TEST_F(ButtonTest, AnActionThatGetsNoReplySaysSo) {
    ASSERT_TRUE(open());
    // The meter stays silent to "S 57" frames, so the reset button must report that no response
    // came.
    meter.setSilent("S 57");
    ScriptedPrompts prompts;
    prompts.answerMessage("No response detected");
    window->Command_reset_total->click();
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(ButtonTest, ExitUnloadsTheWindowOnceItsPageTimerIsIdle) {
    ASSERT_TRUE(open());
    // With the page timer running, exit first only requests shutdown; unloading is then awaited
    // and must clear ConfigWindowOpen.
    window->Timer_page_update.start();
    window->Command_exit->click();
    EXPECT_TRUE(window->shutdownRequested());
    ASSERT_TRUE(waitUntilUnloaded());
    EXPECT_FALSE(Globals::flags().ConfigWindowOpen);
}

TEST_F(ButtonTest, TheWaitLabelFlashesWithItsOwnOnAndOffTimes) {
    ASSERT_TRUE(open());
    form_unit_select1& w = *window;
    EXPECT_TRUE(w.lbl_wait_msg->isHidden());
    w.EnableWaitFlashMessage(1000, 500);
    EXPECT_FALSE(w.lbl_wait_msg->isHidden());
    EXPECT_TRUE(w.timer_msg_flash.isActive());
    EXPECT_EQ(w.timer_msg_flash.interval(), 1000);
    // Calling the timer slot by hand toggles the label and swaps the interval: shown for 1000,
    // hidden for 500, then shown for 1000 again.
    w.timer_msg_flash_Timer();
    EXPECT_TRUE(w.lbl_wait_msg->isHidden());
    EXPECT_EQ(w.timer_msg_flash.interval(), 500);
    w.timer_msg_flash_Timer();
    EXPECT_FALSE(w.lbl_wait_msg->isHidden());
    EXPECT_EQ(w.timer_msg_flash.interval(), 1000);
    w.DisableWaitFlashMessage();
    EXPECT_TRUE(w.lbl_wait_msg->isHidden());
    EXPECT_FALSE(w.timer_msg_flash.isActive());
    EXPECT_EQ(w.lbl_wait_msg->text(), "Please Wait...");
}

// A dialog button shows its dialog; while that dialog is loaded the button
// brings it to the front instead of loading another.
TEST_F(ButtonTest, ADialogStillLoadedIsBroughtToTheFrontNotLoadedAgain) {
    ASSERT_TRUE(open());
    window->Command_rs485->click();
    QPointer<Form_rs485> first = ModelessDialogs::current<Form_rs485>();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    // One "R 278" read marks the dialog's load; a second click while it is loaded must not read
    // again.
    EXPECT_EQ(requestsStartingWith("R 278"), 1);
    first->showMinimized();
    window->Command_rs485->click();
    EXPECT_EQ(ModelessDialogs::current<Form_rs485>(), first);
    EXPECT_EQ(requestsStartingWith("R 278"), 1);
    EXPECT_FALSE(first->isMinimized());

    // Exiting the dialog unregisters it, so the next click loads a new one and reads "R 278" a
    // second time.
    first->Command_exit->click();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(ModelessDialogs::current<Form_rs485>(), nullptr);
    window->Command_rs485->click();
    EXPECT_NE(ModelessDialogs::current<Form_rs485>(), nullptr);
    EXPECT_EQ(requestsStartingWith("R 278"), 2) << "a dialog that was unloaded loads afresh";
}

// The dialog belongs to the program, not to the configuration window: it stays
// usable after that window has gone.
TEST_F(ButtonTest, ADialogOutlivesTheWindowThatOpenedIt) {
    ASSERT_TRUE(open());
    window->Command_rs485->click();
    QPointer<Form_rs485> dialog = ModelessDialogs::current<Form_rs485>();
    ASSERT_TRUE(dialog);
    window->Timer_page_update.start();
    window->Command_exit->click();
    ASSERT_TRUE(waitUntilUnloaded());
    // The QPointer becomes null if the dialog is deleted, so this checks that it survived the
    // window's unloading.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
}
