/*
 * Tests the display dialog that the configuration window's display button opens against the
 * emulated meter. Opening reads registers 52 to 56 in order and shows each value as the entry of
 * one of five selectors. Each choice then sends a single set request with no read-back, and the
 * selector is disabled while the write runs. The tests also cover meter faults at load, a second
 * click on an open dialog, a close during a write, and a meter unplugged and started again.
 */
#include <QTimer>

#include "configuration/form_display.h"
#include "tests/configuration/config_dialog_fixture.h"

namespace {

using D = Form_display;

// Adds a shortcut that hands the window's display button to the fixture's openDialog.
class DisplayDialogTest : public ConfigDialogTest {
  protected:
    Form_display* openDisplay() { return openDialog<Form_display>(&form_unit_select1::Command_display); }
};

// Loading sends these reads with three-digit register numbers. Tests compare against them and use
// their count to recognise a fresh load.
const std::vector<std::string> LoadReads{"R 052\r", "R 053\r", "R 054\r", "R 055\r", "R 056\r"};

}  // namespace

TEST_F(DisplayDialogTest, LoadingShowsTheMetersEntriesAndWritesNothing) {
    // Each selector gets a different value. R 55 holds 9, which lies past the end of its list.
    for (auto [key, value] :
         {std::pair{"R 52", "3"}, {"R 53", "4"}, {"R 54", "0"}, {"R 55", "9"}, {"R 56", "1"}})
        meter.setValue(key, value);
    ASSERT_TRUE(open());
    window->Command_display->click();
    Form_display* dialog = ModelessDialogs::current<Form_display>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), "Set Display ");
    // Loading sends only these reads, so it writes nothing to the meter.
    EXPECT_EQ(sendings(), LoadReads);
    EXPECT_EQ(dialog->Combo_dsp1l1->currentText(), "Temperature");
    EXPECT_EQ(dialog->Combo_dsp1l2->currentText(), "Alarm");
    EXPECT_EQ(dialog->Combo_dsp2l1->currentText(), "Flow");
    EXPECT_EQ(dialog->Combo_dsp2l2->currentIndex(), -1) << "a value beyond the list shows no entry";
    EXPECT_EQ(dialog->Combo_dsp_alt->currentText(), "Alternate = On");
    EXPECT_FALSE(dialog->Combo_dsp1l1->isEditable());
}

TEST_F(DisplayDialogTest, EachChoiceWritesItsRegisterAndEntry) {
    Form_display* dialog = openDisplay();
    ASSERT_TRUE(dialog);
    struct Case {
        // A pointer to member lets one table drive every selector. It is resolved against the
        // dialog inside the loop.
        QComboBox* D::*selector;
        int entry;
        const char* request;
    };
    // The alternate selector is set to both 1 and 0, and dsp2l2 is set twice. R 55 therefore ends
    // at 3, as checked after the loop.
    const Case cases[] = {
        {&D::Combo_dsp1l1, 4, "S 52 4\r"},  {&D::Combo_dsp1l2, 0, "S 53 0\r"},
        {&D::Combo_dsp2l1, 2, "S 54 2\r"},  {&D::Combo_dsp2l2, 4, "S 55 4\r"},
        {&D::Combo_dsp_alt, 1, "S 56 1\r"}, {&D::Combo_dsp_alt, 0, "S 56 0\r"},
        {&D::Combo_dsp2l2, 3, "S 55 3\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        meter.clearRequests();
        QComboBox* selector = dialog->*c.selector;
        bool disabledDuringWrite = false;
        // The zero-delay timer runs only when events are processed. The test expects that to
        // happen while the write waits for the meter, so the flag records the selector's state in
        // the middle of the write.
        QTimer::singleShot(0, selector, [&] { disabledDuringWrite = !selector->isEnabled(); });
        choose(selector, c.entry);
        EXPECT_EQ(sendings(), std::vector<std::string>{c.request}) << "no read-back";
        EXPECT_TRUE(disabledDuringWrite);
        EXPECT_TRUE(selector->isEnabled());
    }
    EXPECT_EQ(meter.value("R 55"), "3");
}

TEST_F(DisplayDialogTest, AMeterThatDoesNotAnswerAtLoadShowsTheFirstEntries) {
    // Both a silent meter and a NaN reply leave every selector at entry 0, even with nonzero
    // values in R 52 and R 56.
    for (MeterEmulator::Fault fault : {MeterEmulator::Fault::Silent, MeterEmulator::Fault::Nan}) {
        SCOPED_TRACE(int(fault));
        ASSERT_TRUE(open());
        meter.setValue("R 52", "3");
        meter.setValue("R 56", "1");
        meter.setFault(fault);
        window->Command_display->click();
        // The load runs inside the click, so the fault is cleared right after it and only the load
        // is affected.
        meter.setFault(MeterEmulator::Fault::None);
        Form_display* dialog = ModelessDialogs::current<Form_display>();
        ASSERT_TRUE(dialog);
        for (QComboBox* c : {dialog->Combo_dsp1l1, dialog->Combo_dsp1l2, dialog->Combo_dsp2l1,
                             dialog->Combo_dsp2l2, dialog->Combo_dsp_alt})
            EXPECT_EQ(c->currentIndex(), 0);
        EXPECT_TRUE(writes().empty());
        // The dialog is closed and deleted so the next pass's click builds a new dialog that loads
        // again.
        dialog->close();
        deleteClosed();
    }
}

TEST_F(DisplayDialogTest, ALateReplyIsNeverShownAsTheNextRegistersValue) {
    for (auto [key, value] :
         {std::pair{"R 52", "1"}, {"R 53", "2"}, {"R 54", "3"}, {"R 55", "4"}, {"R 56", "0"}})
        meter.setValue(key, value);
    ASSERT_TRUE(open());
    // Each selector must still show its own register's value, so a reply that arrives late is
    // never taken as the answer to the next read.
    meter.setFault(MeterEmulator::Fault::Late, 1);
    window->Command_display->click();
    Form_display* dialog = ModelessDialogs::current<Form_display>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Combo_dsp1l1->currentText(), "Total");
    EXPECT_EQ(dialog->Combo_dsp1l2->currentText(), "Elapsed Time");
    EXPECT_EQ(dialog->Combo_dsp2l1->currentText(), "Temperature");
    EXPECT_EQ(dialog->Combo_dsp2l2->currentText(), "Alarm");
    EXPECT_EQ(dialog->Combo_dsp_alt->currentText(), "Alternate = Off");
}

TEST_F(DisplayDialogTest, ASecondClickBringsTheSameDialogBackWithoutReading) {
    Form_display* dialog = openDisplay();
    ASSERT_TRUE(dialog);
    // The index changes without any write, so the second click can be seen to keep the same dialog
    // rather than reload it.
    dialog->Combo_dsp1l1->setCurrentIndex(2);
    window->Command_display->click();
    EXPECT_EQ(ModelessDialogs::current<Form_display>(), dialog);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(dialog->Combo_dsp1l1->currentIndex(), 2);
}

TEST_F(DisplayDialogTest, ClosedDuringAWriteItHidesAndGoesOnceTheWriteHasEnded) {
    QPointer<Form_display> dialog = openDisplay();
    ASSERT_TRUE(dialog);
    // The queued close runs while the handler's write waits. The dialog is hidden but must not be
    // deleted under its own handler.
    QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
    dialog->Combo_dsp2l1_Click();  // entry 3 as loaded
    ASSERT_FALSE(dialog.isNull()) << "never deleted under its own handler";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sendings(), std::vector<std::string>{"S 54 3\r"});
    // Once closed, the dialog is no longer current, even before it is deleted.
    EXPECT_EQ(ModelessDialogs::current<Form_display>(), nullptr);
    deleteClosed();
    EXPECT_TRUE(dialog.isNull());

    window->Command_display->click();
    ASSERT_TRUE(ModelessDialogs::current<Form_display>());
    // Five reads plus the one set request from before the close.
    EXPECT_EQ(sendings().size(), LoadReads.size() + 1) << "a fresh dialog reads the meter again";
}

TEST_F(DisplayDialogTest, AnUnpluggedMeterFailsTheWriteAndTheNextOneReachesTheMeterAgain) {
    ASSERT_TRUE(open());
    meterBehindFixedName();
    Form_display* dialog = openDisplay();
    ASSERT_TRUE(dialog);
    meter.unplug();
    // The program notices the meter gone when a write fails, which may take more than one choice.
    for (int i = 0; i < 10 && form->MSComm1.portOpen(); ++i) choose(dialog->Combo_dsp1l1, 1);
    ASSERT_FALSE(form->MSComm1.portOpen());
    EXPECT_TRUE(dialog->Combo_dsp1l1->isEnabled());
    EXPECT_EQ(dialog->Combo_dsp1l1->currentIndex(), 1) << "the selector keeps the user's choice";
    std::string error;
    // The meter is started again without reopening the dialog. The next choice must reach it, so
    // the failed write left the dialog usable.
    ASSERT_TRUE(meter.start(&error)) << error;
    meter.clearRequests();
    choose(dialog->Combo_dsp1l1, 1);
    EXPECT_EQ(sendings(), std::vector<std::string>{"S 52 1\r"});
    EXPECT_EQ(meter.value("R 52"), "1");
}
