/*
 * Tests the daily-total dialog opened from the configuration window. Loading reads four registers,
 * the log selector writes one, and three editors write the contract hour, minute and second as two
 * digits, then show the read-back. Dialogs come from openDialog or from ModelessDialogs::current
 * after a click. Emulator faults (silent, NaN, late replies) check how failed or misordered
 * answers are shown. deleteClosed removes closed dialogs between passes, so a later click builds a
 * fresh dialog that reads the meter again.
 */
#include <QTimer>

#include "configuration/form_24hrs.h"
#include "tests/configuration/config_dialog_fixture.h"

namespace {

using D = Form_24hrs;

class DailyTotalDialogTest : public ConfigDialogTest {
  protected:
    // Opens the dialog through the configuration window's Command_24_hrs button member.
    Form_24hrs* openDailyTotal() { return openDialog<Form_24hrs>(&form_unit_select1::Command_24_hrs); }

    // Lists the four shown values in the order log, hour, minute, second, so one assertion
    // compares a whole screen.
    static QStringList shown(const Form_24hrs& d) {
        return {d.Combo_24hrs_log->currentText(), d.Text_hour->text(), d.Text_minute->text(),
                d.Text_second->text()};
    }
};

}  // namespace

TEST_F(DailyTotalDialogTest, LoadingShowsTheLogAndTheContractTimeAndWritesNothing) {
    for (auto [key, value] : {std::pair{"R 133", "1"}, {"R 142", "23"}, {"R 143", "5"}, {"R 144", "0"}})
        meter.setValue(key, value);
    ASSERT_TRUE(open());
    window->Command_24_hrs->click();
    Form_24hrs* dialog = ModelessDialogs::current<Form_24hrs>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Daily Total On/Off");
    // Loading reads the four registers in this order and writes nothing. The minute's 5 is shown
    // padded as "05".
    EXPECT_EQ(sendings(), (std::vector<std::string>{"R 133\r", "R 142\r", "R 143\r", "R 144\r"}));
    EXPECT_EQ(shown(*dialog), (QStringList{"ON", "23", "05", "00"}));
}

// The presets of 1 and 6 prove a failed load shows OFF and zeros rather than the meter's values.
// Closing and deleting each dialog lets the next pass build a new one.
TEST_F(DailyTotalDialogTest, AFailedLoadShowsOffAndZeros) {
    meter.setValue("R 133", "1");
    meter.setValue("R 142", "6");
    for (MeterEmulator::Fault fault : {MeterEmulator::Fault::Silent, MeterEmulator::Fault::Nan}) {
        SCOPED_TRACE(int(fault));
        ASSERT_TRUE(open());
        meter.setFault(fault);
        window->Command_24_hrs->click();
        meter.setFault(MeterEmulator::Fault::None);
        Form_24hrs* dialog = ModelessDialogs::current<Form_24hrs>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(shown(*dialog), (QStringList{"OFF", "00", "00", "00"}));
        EXPECT_TRUE(writes().empty());
        dialog->close();
        deleteClosed();
    }
}

TEST_F(DailyTotalDialogTest, ALateReplyIsNeverShownAsTheNextRegistersValue) {
    for (auto [key, value] : {std::pair{"R 133", "1"}, {"R 142", "12"}, {"R 143", "34"}, {"R 144", "56"}})
        meter.setValue(key, value);
    ASSERT_TRUE(open());
    // One reply arrives late. Each box must still show its own register's value, so a stale reply
    // is never taken for the next read.
    meter.setFault(MeterEmulator::Fault::Late, 1);
    window->Command_24_hrs->click();
    Form_24hrs* dialog = ModelessDialogs::current<Form_24hrs>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(shown(*dialog), (QStringList{"ON", "12", "34", "56"}));
}

TEST_F(DailyTotalDialogTest, TheLogIsSwitchedAndAMissingReplyIsReported) {
    Form_24hrs* dialog = openDailyTotal();
    ASSERT_TRUE(dialog);
    choose(dialog->Combo_24hrs_log, 0);
    // Index 0 writes 0 to register 133.
    EXPECT_EQ(sendings(), std::vector<std::string>{"S 133 0\r"});
    EXPECT_EQ(meter.value("R 133"), "0");

    meter.clearRequests();
    // With the write unanswered, the user sees one message under the program's title, and the
    // selector keeps "ON".
    meter.setSilent("S 133");
    ScriptedPrompts prompts;
    prompts.answerMessage("No response detected");
    choose(dialog->Combo_24hrs_log, 1);
    EXPECT_EQ(dialog->Combo_24hrs_log->currentText(), "ON") << "the selector keeps the user's choice";
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].title, Prompts::programTitle());
}

// Values are cut toward zero (22.5 gives 22, -30.5 gives -30) and padded to two digits. A negative
// time keeps its sign ("-01"), and trailing non-digits are dropped ("5€ü" gives 05). Each write is
// followed by a read of the same register, and the box shows that read-back.
TEST_F(DailyTotalDialogTest, EachContractTimeEditorWritesTwoDigitsAndShowsTheReadBack) {
    Form_24hrs* dialog = openDailyTotal();
    ASSERT_TRUE(dialog);
    struct Case {
        void (D::*editor)();
        ClickBox* D::*box;
        const char* prompt;
        QString answer;
        std::vector<std::string> requests;
        QString shownText;
    };
    const Case cases[] = {
        {&D::Text_hour_Click,
         &D::Text_hour,
         "Enter Hour contract time",
         "22.5",
         {"S 142 22\r", "R 142\r"},
         "22"},
        {&D::Text_hour_Click,
         &D::Text_hour,
         "Enter Hour contract time",
         "0",
         {"S 142 00\r", "R 142\r"},
         "00"},
        {&D::Text_minute_Click,
         &D::Text_minute,
         "Enter Minute contract time",
         "5",
         {"S 143 05\r", "R 143\r"},
         "05"},
        {&D::Text_second_Click,
         &D::Text_second,
         "Enter Second contract time",
         "59",
         {"S 144 59\r", "R 144\r"},
         "59"},
        // Only the upper bound is checked: a negative time goes as typed.
        {&D::Text_second_Click,
         &D::Text_second,
         "Enter Second contract time",
         "-1",
         {"S 144 -01\r", "R 144\r"},
         "-01"},
        {&D::Text_minute_Click,
         &D::Text_minute,
         "Enter Minute contract time",
         "-30.5",
         {"S 143 -30\r", "R 143\r"},
         "-30"},
        {&D::Text_hour_Click,
         &D::Text_hour,
         "Enter Hour contract time",
         "5\u20ac\u00fc",
         {"S 142 05\r", "R 142\r"},
         "05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        meter.clearRequests();
        ScriptedPrompts prompts;
        prompts.answerInput(c.prompt, c.answer);
        (dialog->*c.editor)();
        EXPECT_EQ(sendings(), c.requests);
        EXPECT_EQ((dialog->*c.box)->text(), c.shownText);
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.seen()[0].title, "Meradyn");
    }
}

// The bound is checked on the typed number before any cutting: 22.5 is accepted, but 23.5 is
// refused, though cutting would give 23. Also refused are non-numbers, "nan", control characters,
// an overflowing number and one too long to send. Each refusal sends nothing and leaves the screen
// unchanged. An empty answer counts as Cancel.
TEST_F(DailyTotalDialogTest, ATimePastTheDayOrOneThatCannotBeSentIsRefusedWithItsReason) {
    Form_24hrs* dialog = openDailyTotal();
    ASSERT_TRUE(dialog);
    const QStringList before = shown(*dialog);
    struct Case {
        void (D::*editor)();
        const char* prompt;
        QString answer;
        const char* message;
    };
    const Case cases[] = {
        {&D::Text_hour_Click, "Enter Hour contract time", "23.5", "Hour can only be from 00 to 23"},
        {&D::Text_hour_Click, "Enter Hour contract time", "24", "Hour can only be from 00 to 23"},
        {&D::Text_minute_Click, "Enter Minute contract time", "60", "Minute can only be from 00 to 59"},
        {&D::Text_second_Click, "Enter Second contract time", "ten",
         "\"ten\" is not a number. Nothing was sent"},
        {&D::Text_hour_Click, "Enter Hour contract time", "nan", "is not a number"},
        {&D::Text_hour_Click, "Enter Hour contract time", "5\rS 57 2", "control character"},
        {&D::Text_minute_Click, "Enter Minute contract time", "-1e400", "the number is too large"},
        {&D::Text_second_Click, "Enter Second contract time", "-1e30", "too long for the meter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        ScriptedPrompts prompts;
        prompts.answerInput(c.prompt, c.answer).answerMessage(c.message);
        (dialog->*c.editor)();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(shown(*dialog), before);
    }
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Hour contract time", "");
    dialog->Text_hour->clicked();
    EXPECT_TRUE(sent().empty()) << "Cancel";
}

// With the meter silent, the read-back fails and the box shows 00, not the typed 30.
TEST_F(DailyTotalDialogTest, AWriteThatGetsNoReplyShowsZeroFromTheFailedReadBack) {
    Form_24hrs* dialog = openDailyTotal();
    ASSERT_TRUE(dialog);
    meter.setFault(MeterEmulator::Fault::Silent);
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Minute contract time", "30");
    dialog->Text_minute_Click();
    meter.setFault(MeterEmulator::Fault::None);
    EXPECT_EQ(dialog->Text_minute->text(), "00");
}

TEST_F(DailyTotalDialogTest, ExitUnloadsTheDialogButNotUnderAWaitingHandler) {
    QPointer<Form_24hrs> dialog = openDailyTotal();
    ASSERT_TRUE(dialog);
    // The zero-delay timer clicks Exit while choose's handler is still waiting for the meter. The
    // dialog must only be hidden and dropped from ModelessDialogs, and it is deleted later by
    // deleteClosed.
    QTimer::singleShot(0, dialog, [dialog] { dialog->Command_exit->click(); });
    choose(dialog->Combo_24hrs_log, 1);
    ASSERT_FALSE(dialog.isNull()) << "never deleted under its own handler";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sendings(), std::vector<std::string>{"S 133 1\r"});
    EXPECT_EQ(ModelessDialogs::current<Form_24hrs>(), nullptr);
    deleteClosed();
    EXPECT_TRUE(dialog.isNull());

    // A new click builds a fresh dialog. It shows "ON" because it reads back the 1 written just
    // before.
    window->Command_24_hrs->click();
    ASSERT_TRUE(ModelessDialogs::current<Form_24hrs>());
    EXPECT_EQ(ModelessDialogs::current<Form_24hrs>()->Combo_24hrs_log->currentText(), "ON")
        << "a fresh dialog reads the meter again";
}
