/*
 * Tests the real-time-clock dialog against the emulated meter. Loading shows the PC clock and
 * sends nothing. The PC-time button stages the six fields as writes to registers 158 to 163, and
 * the commit is then a single further write. Each field editor prompts for a number, writes it and
 * reads it back. The poll sends "T" and retries when the reply is missing or bad. The fixture's
 * clock serves as the PC time. openClock stops the dialog's timer, so each test runs
 * Timer_time_update_Timer itself, and sendings are compared with retries folded.
 */
#include <QTest>
#include <QTimer>

#include "configuration/form_set_rtc.h"
#include "link/kd7m.h"
#include "tests/configuration/config_dialog_fixture.h"

namespace {

using D = Form_set_rtc;

// The dialog shown from its button with its poll stopped, so that the test
// alone decides when the clock is read.
class ClockDialogTest : public ConfigDialogTest {
  protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        // The PC time 2026-03-04 09:05:03, which PcTimeBoxes shows as two-digit year, month, day,
        // hour, minute and second.
        clock = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3));
    }

    Form_set_rtc* openClock() {
        Form_set_rtc* dialog = openDialog<Form_set_rtc>(&form_unit_select1::Command_set_rtc);
        // Stops the poll right after showing, so no tick sends "T" on its own.
        if (dialog) dialog->Timer_time_update.stop();
        return dialog;
    }

    int clockQueries() const { return requestsStartingWith("T\r"); }

    // Same order as PcTimeBoxes: year, month, day, hour, minute, second.
    static QStringList boxes(const Form_set_rtc& d) {
        return {d.Text_year->text(), d.Text_month->text(),  d.Text_day->text(),
                d.Text_hour->text(), d.Text_minute->text(), d.Text_second->text()};
    }
};

const QStringList PcTimeBoxes{"26", "03", "04", "09", "05", "03"};

}  // namespace

TEST_F(ClockDialogTest, LoadingShowsThePcsClockAndSendsNothing) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(boxes(*dialog), PcTimeBoxes);
    EXPECT_EQ(dialog->windowTitle(), "Set Real Time Clock");
    EXPECT_TRUE(sent().empty());
}

TEST_F(ClockDialogTest, ThePcsTimeIsStagedFieldByFieldAndTheCommitSetsTheClock) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    // Moving the PC time before the click shows that the values are taken at the click. The year
    // 2027 goes out as 27, and each field is padded to two digits.
    clock = QDateTime(QDate(2027, 11, 28), QTime(23, 7, 9));
    dialog->Command_pc_time->click();
    EXPECT_EQ(sendings(), (std::vector<std::string>{"S 158 27\r", "S 159 11\r", "S 160 28\r", "S 161 23\r",
                                                    "S 162 07\r", "S 163 09\r"}));
    EXPECT_EQ(boxes(*dialog), (QStringList{"27", "11", "28", "23", "07", "09"}));
    EXPECT_TRUE(dialog->Command_set_time->isEnabled());

    // A stopped meter clock keeps the committed time, so the poll reads exactly that time back.
    meter.setClockRunning(false);
    meter.clearRequests();
    dialog->Command_set_time->click();
    EXPECT_EQ(sendings(), std::vector<std::string>{"S 57 185\r"});
    dialog->Timer_time_update_Timer();
    EXPECT_EQ(dialog->Text_rtc_time->text(), "11/28/27 23:07:09") << "the poll shows the committed time";
}

TEST_F(ClockDialogTest, ACommitClickedDuringTheStagingIsNotSent) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    // The click comes while the first write waits for the meter and is
    // delivered in one of the pauses that follow the writes.
    QTimer::singleShot(0, dialog, [dialog] { QTest::mouseClick(dialog->Command_set_time, Qt::LeftButton); });
    dialog->Command_pc_time_Click();
    // All six field writes go out and no commit does. Both buttons are enabled again afterwards.
    EXPECT_EQ(sendings().size(), 6u);
    EXPECT_EQ(requestsStartingWith("S 57"), 0);
    EXPECT_TRUE(dialog->Command_set_time->isEnabled());
    EXPECT_TRUE(dialog->Command_pc_time->isEnabled());
}

TEST_F(ClockDialogTest, EachEditorWritesTheTypedFieldAndShowsTheReadBack) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    // editor is the slot under test, box the field it fills, prompt the input box's text, and
    // requests the expected write and read-back.
    struct Case {
        void (D::*editor)();
        ClickBox* D::*box;
        const char* prompt;
        QString answer;
        std::vector<std::string> requests;
        QString shownText;
    };
    // Halves go to the even neighbour: 4.5 → 4, 11.5 → 12, 31.5 → 32. Spaces and trailing
    // non-digits are dropped. The read-back is padded to two digits, with the minus placed before
    // the padding for -1.
    const Case cases[] = {
        {&D::Text_minute_Click, &D::Text_minute, "Enter Minute", "7", {"S 162 7\r", "R 162\r"}, "07"},
        {&D::Text_second_Click, &D::Text_second, "Enter Seccond", "0", {"S 163 0\r", "R 163\r"}, "00"},
        {&D::Text_day_Click, &D::Text_day, "Enter Day", "4.5", {"S 160 4\r", "R 160\r"}, "04"},
        {&D::Text_month_Click, &D::Text_month, "Enter Month", "11.5", {"S 159 12\r", "R 159\r"}, "12"},
        {&D::Text_year_Click, &D::Text_year, "Enter Year", "31", {"S 158 31\r", "R 158\r"}, "31"},
        {&D::Text_hour_Click, &D::Text_hour, "Enter Hour", " 23 ", {"S 161 23\r", "R 161\r"}, "23"},
        // Any whole number goes: the meter judges the date and time at the commit.
        {&D::Text_month_Click, &D::Text_month, "Enter Month", "13", {"S 159 13\r", "R 159\r"}, "13"},
        {&D::Text_day_Click, &D::Text_day, "Enter Day", "31.5", {"S 160 32\r", "R 160\r"}, "32"},
        {&D::Text_minute_Click, &D::Text_minute, "Enter Minute", "-1", {"S 162 -1\r", "R 162\r"}, "-01"},
        {&D::Text_year_Click, &D::Text_year, "Enter Year", "2026", {"S 158 2026\r", "R 158\r"}, "2026"},
        {&D::Text_day_Click, &D::Text_day, "Enter Day", "4th", {"S 160 4\r", "R 160\r"}, "04"},
        {&D::Text_month_Click,
         &D::Text_month,
         "Enter Month",
         "5\u20ac\u00fc",
         {"S 159 5\r", "R 159\r"},
         "05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        meter.clearRequests();
        ScriptedPrompts prompts;
        // Answers the input box that shows this prompt with the case's text.
        prompts.answerInput(c.prompt, c.answer);
        (dialog->*c.editor)();
        EXPECT_EQ(sendings(), c.requests);
        EXPECT_EQ((dialog->*c.box)->text(), c.shownText);
        // Exactly one prompt appears, and it carries the program's title.
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.seen()[0].title, Prompts::programTitle());
    }
}

TEST_F(ClockDialogTest, ATypedFieldThatCannotBeSentIsRefusedWithItsReasonAndNothingIsSent) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    const QString point = QLocale().decimalPoint();
    struct Case {
        void (D::*editor)();
        const char* prompt;
        QString answer;
        const char* message;
    };
    // Control characters, "nan", a bare sign or decimal point, a number that overflows and one too
    // long to send are each refused with a message containing the listed text.
    const Case cases[] = {
        {&D::Text_month_Click, "Enter Month", "5\rS 57 2", "control character"},
        {&D::Text_hour_Click, "Enter Hour", "9\r", "control character"},
        {&D::Text_month_Click, "Enter Month", "nan", "\"nan\" is not a number. Nothing was sent"},
        {&D::Text_day_Click, "Enter Day", "-", "is not a number"},
        {&D::Text_day_Click, "Enter Day", point, "is not a number"},
        {&D::Text_hour_Click, "Enter Hour", "1e400", "the number is too large"},
        {&D::Text_year_Click, "Enter Year", "1e30", "too long for the meter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        meter.clearRequests();
        ScriptedPrompts prompts;
        prompts.answerInput(c.prompt, c.answer).answerMessage(c.message);
        (dialog->*c.editor)();
        // A refusal sends nothing and leaves every box at the PC time.
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(boxes(*dialog), PcTimeBoxes);
    }
}

TEST_F(ClockDialogTest, CancelInAnEditorSendsNothing) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    ScriptedPrompts prompts;
    // An empty answer is the Cancel case this test names.
    prompts.answerInput("Enter Day", "");
    dialog->Text_day->clicked();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(dialog->Text_day->text(), "04");
}

TEST_F(ClockDialogTest, AReadBackThatGetsNoReplyShowsZero) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    // The write lands, since the meter's register holds 7, but the read-back gets no reply and the
    // box shows 00.
    meter.setSilent("R 162");
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Minute", "7");
    dialog->Text_minute_Click();
    EXPECT_EQ(meter.value("R 162"), "7");
    EXPECT_EQ(dialog->Text_minute->text(), "00");
}

TEST_F(ClockDialogTest, ThePollShowsTheClockAndTriesThreeTimesWhenItGetsNoClock) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    meter.setClock({2026, 12, 16, 1, 2, 3});
    meter.setClockRunning(false);
    dialog->Timer_time_update_Timer();
    // A good reply needs one "T" and is shown as month/day/year and hour:minute:second.
    EXPECT_EQ(dialog->Text_rtc_time->text(), "12/16/26 01:02:03");
    EXPECT_EQ(sendings(), std::vector<std::string>{"T\r"});

    struct Case {
        MeterEmulator::Fault fault;
        const char* shown;
    };
    // Silence leaves the text empty, while a "Nan" reply is shown as it is. Both use every
    // attempt.
    const Case cases[] = {{MeterEmulator::Fault::Silent, ""}, {MeterEmulator::Fault::Nan, "Nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        meter.clearRequests();
        meter.setFault(c.fault);
        dialog->Timer_time_update_Timer();
        meter.setFault(MeterEmulator::Fault::None);
        EXPECT_EQ(clockQueries(), Form_set_rtc::PollAttempts);
        EXPECT_EQ(dialog->Text_rtc_time->text(), c.shown);
    }

    meter.clearRequests();
    // One late reply is taken by the next attempt of the same tick.
    meter.setFault(MeterEmulator::Fault::Late, 1);
    dialog->Timer_time_update_Timer();
    EXPECT_EQ(dialog->Text_rtc_time->text(), "12/16/26 01:02:03")
        << "a late clock is taken by the next attempt";
}

TEST_F(ClockDialogTest, ATickInsideAnotherExchangesWaitSkipsItsTurn) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    dialog->Text_rtc_time->setText("before");
    // Queues a tick that runs while SendCommand waits for its reply. That tick must send no "T"
    // and leave the text alone.
    QTimer::singleShot(0, dialog, [dialog] { dialog->Timer_time_update_Timer(); });
    QString reply;
    // The exchange that was running still gets its own reply.
    ASSERT_TRUE(KD7M::SendCommand("R 052\r", reply));
    EXPECT_EQ(reply, "R 52 0");
    EXPECT_EQ(clockQueries(), 0);
    EXPECT_EQ(dialog->Text_rtc_time->text(), "before");
}

TEST_F(ClockDialogTest, ExitHidesTheDialogAndStopsThePollUntilItIsShownAgain) {
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    dialog->Timer_time_update.start();
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Minute", "7");
    dialog->Text_minute_Click();
    // Moving the PC time on an hour shows that showing the dialog again does not reload the boxes
    // from the PC.
    clock = clock.addSecs(3600);

    dialog->Command_exit->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Timer_time_update.isActive());
    // Exit only hides the dialog. It stays the current one.
    EXPECT_EQ(ModelessDialogs::current<Form_set_rtc>(), dialog);

    meter.clearRequests();
    // Showing it again restarts the poll, keeps the typed minute and sends nothing.
    window->Command_set_rtc->click();
    EXPECT_EQ(ModelessDialogs::current<Form_set_rtc>(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Timer_time_update.isActive());
    EXPECT_EQ(dialog->Text_minute->text(), "07") << "the boxes keep their texts";
    EXPECT_EQ(dialog->Text_hour->text(), "09");
    EXPECT_TRUE(sent().empty());
}

TEST_F(ClockDialogTest, TheCloseBoxDuringThePollsWaitEndsThePollAndTheDialogOnceIdle) {
    QPointer<Form_set_rtc> dialog = openClock();
    ASSERT_TRUE(dialog);
    dialog->Timer_time_update.start();
    // With the meter silent the poll waits, and the queued close happens inside that wait.
    meter.setFault(MeterEmulator::Fault::Silent);
    QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    dialog->Timer_time_update_Timer();
    // Still alive after the tick, but hidden, with its poll stopped and no longer the current
    // dialog.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Timer_time_update.isActive());
    EXPECT_EQ(ModelessDialogs::current<Form_set_rtc>(), nullptr);
    // Its deletion is queued, so it is gone once the deferred deletions run.
    deleteClosed();
    EXPECT_TRUE(dialog.isNull());
    meter.setFault(MeterEmulator::Fault::None);

    window->Command_set_rtc->click();
    ASSERT_TRUE(ModelessDialogs::current<Form_set_rtc>());
    // A new dialog takes the PC's clock rather than the closed dialog's texts.
    EXPECT_EQ(boxes(*ModelessDialogs::current<Form_set_rtc>()), PcTimeBoxes)
        << "a fresh dialog takes the PC's clock again";
}

TEST_F(ClockDialogTest, AnUnpluggedMeterEmptiesTheClockAndItComesBackOncePluggedIn) {
    ASSERT_TRUE(open());
    // Puts the meter behind a fixed device name, so reopening after the unplug reaches this meter
    // and no other.
    meterBehindFixedName();
    Form_set_rtc* dialog = openClock();
    ASSERT_TRUE(dialog);
    // A stopped clock makes the shown text the same again once the meter is back.
    meter.setClockRunning(false);
    dialog->Timer_time_update_Timer();
    const QString shown = dialog->Text_rtc_time->text();
    ASSERT_FALSE(shown.isEmpty());

    meter.unplug();
    // The program notices the meter gone when a write fails, which may take more than one tick.
    for (int tick = 0; tick < 10 && form->MSComm1.portOpen(); ++tick) dialog->Timer_time_update_Timer();
    ASSERT_FALSE(form->MSComm1.portOpen());
    // With the link closed, the clock box is emptied.
    EXPECT_EQ(dialog->Text_rtc_time->text(), "");
    std::string error;
    ASSERT_TRUE(meter.start(&error)) << error;
    // A loaded machine can make all three waits of a tick miss their reply; the next tick tries again.
    for (int tick = 0; tick < 5 && dialog->Text_rtc_time->text() != shown; ++tick)
        dialog->Timer_time_update_Timer();
    // Once plugged in again, the poll shows the same clock text as before the unplug.
    EXPECT_EQ(dialog->Text_rtc_time->text(), shown);
}
