/*
 * Exercises the configuration window's gas frame against the emulated meter. Each test seeds meter
 * registers through `meter`, opens the window, then drives the percentage boxes with focus-out
 * events, clicks, key presses and frame clicks. It then checks the caption, the box texts and the
 * requests the meter received. A clicked box that loses focus is expected to write, while a box
 * edited without a click is only checked and reformatted. Tests that open the window twice close
 * it and wait for it to unload before the next open().
 */
#include <QFocusEvent>
#include <QTest>

#include "tests/configuration/config_window_fixture.h"

namespace {

// Row 1 of txtGas is methane, as lblGas[1] shows, and row 2 the second gas of the mix.
class GasFrameTest : public ConfigWindowTest {
  protected:
    // Leaving the box for another control of the window.
    void leave(int box) {
        // sendEvent delivers the focus-out synchronously and straight to the box, so the leave
        // handling runs before leave() returns and focus need not really move.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(window->txtGas[box], &out);
    }
    // A real mouse click. In these tests a click before leave() is what turns the check into a
    // write to the meter.
    void clickBox(int box) { QTest::mouseClick(window->txtGas[box], Qt::LeftButton); }
    QString caption() const { return window->Frame_gas_select->title(); }
    // The frame's Window colour is what TheCaptionTellsWhetherTheMixAddsUpTo100 compares against
    // the window's button colour or the warning red.
    QColor background() const { return window->Frame_gas_select->palette().color(QPalette::Window); }
    QStringList gasList() const {
        QStringList names;
        // Item texts are collected in combo order, so the comparison also checks the order of the
        // gases.
        for (int i = 0; i < window->Combo_gas_select->count(); ++i)
            names << window->Combo_gas_select->itemText(i);
        return names;
    }
};

}  // namespace

// Register 28 at 251 puts "O&G Mix" in the selector even though the list holds only the three
// other names. 70.5 + 29.5 = 100, so the caption carries no warning.
TEST_F(GasFrameTest, TheListHoldsThreeGasesAndTheMeterGasStandsInTheSelector) {
    meter.setValue("R 28", "251");
    meter.setValue("R 496", "70.5");
    meter.setValue("R 497", "29.5");
    ASSERT_TRUE(open());
    EXPECT_EQ(gasList(), QStringList({"Methane", "Air", "Digester Mix"}));
    EXPECT_EQ(window->Combo_gas_select->currentText(), "O&G Mix");
    // Exactly rows 1 and 2 must be visible, and every other row up to GasTableRowCount hidden.
    for (int row = 1; row <= KD7M::GasTableRowCount; ++row)
        EXPECT_EQ(window->txtGas[row]->isVisible(), row <= 2) << row;
    EXPECT_EQ(window->lblGas[1]->text(), "Methane");
    EXPECT_EQ(window->txtGas[1]->text(), shown("70.5"));
    EXPECT_EQ(window->txtGas[2]->text(), shown("29.5"));
    EXPECT_EQ(caption(), "Mixora:");
}

// With register 28 at 0 no percentage row is shown. Rebuilding the frame for Methane must then
// send no request of any kind, reads included, hence sent() rather than writes().
TEST_F(GasFrameTest, ASingleGasShowsTheSelectorAloneAndReadsNoPercentage) {
    meter.setValue("R 28", "0");
    ASSERT_TRUE(open());
    EXPECT_EQ(window->Combo_gas_select->currentText(), "Methane");
    for (int row = 1; row <= KD7M::GasTableRowCount; ++row) EXPECT_FALSE(window->txtGas[row]->isVisible());
    EXPECT_EQ(caption(), "Mixora:");
    meter.clearRequests();
    window->UpdateGasFrame("Methane");
    EXPECT_TRUE(sent().empty());
}

// 60.0 + 40.0 = 100 gives the plain caption and the button colour. 60.0 + 39.9 = 99.9 gives the
// warning caption and the background (255, 192, 192).
TEST_F(GasFrameTest, TheCaptionTellsWhetherTheMixAddsUpTo100) {
    meter.setValue("R 496", "60.0");
    for (const char* carbonDioxide : {"40.0", "39.9"}) {
        meter.setValue("R 497", carbonDioxide);
        ASSERT_TRUE(open());
        const bool full = QString(carbonDioxide) == "40.0";
        EXPECT_EQ(caption(),
                  full ? QString("Mixora:") : "Mixora: Mix is not 100%, currently at " + shown("99.9") + "%");
        EXPECT_EQ(background(), full ? window->palette().color(QPalette::Button) : QColor(255, 192, 192));
        // Each pass closes the window and waits until it has unloaded, so the next open() reads
        // the new register 497 value.
        window->Timer_page_update.start();
        window->close();
        ASSERT_TRUE(waitUntilUnloaded());
    }
}

TEST_F(GasFrameTest, AClickedBoxWritesItsCheckedValueAndShowsWhatTheMeterHolds) {
    meter.setValue("R 496", "60.0");
    ASSERT_TRUE(open());
    struct Case {
        QString typed;
        const char* request;  // nullptr: nothing written
        QString shownAfter;
    };
    // 12.25 goes out as 12.2 and 12.75 as 12.8. Text that is no number writes 0.0. The last case
    // types 0 while the box already holds 0.0 from the case before, so nothing is written.
    const Case cases[] = {
        {shown("12.25"), "S 496 12.2\r", shown("12.2")},
        {shown("12.75"), "S 496 12.8\r", shown("12.8")},
        {"abc", "S 496 0.0\r", shown("0.0")},
        {"0", nullptr, shown("0.0")},  // the number it held when clicked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case clicks again, because the leave only writes after a click.
        clickBox(1);
        window->txtGas[1]->setText(c.typed);
        meter.clearRequests();
        leave(1);
        EXPECT_EQ(writes(), c.request ? std::vector<std::string>{c.request} : std::vector<std::string>{});
        EXPECT_EQ(window->txtGas[1]->text(), c.shownAfter);
    }
    // A meter that keeps its value: the box shows the meter's, not the typed one.
    clickBox(1);
    // The earlier cases left register 496 at 0.0 in the meter, which is why 0.0 and not the typed
    // 33 is expected.
    meter.setSilent("S 496");
    window->txtGas[1]->setText("33");
    leave(1);
    EXPECT_EQ(window->txtGas[1]->text(), shown("0.0"));
}

TEST_F(GasFrameTest, AValueOver100IsRefusedAndZeroIsWritten) {
    meter.setValue("R 496", "60.0");
    ASSERT_TRUE(open());
    clickBox(1);
    window->txtGas[1]->setText("150");
    // The prompts must be scripted before leave(), since the refusal message appears during the
    // leave handling.
    ScriptedPrompts prompts;
    prompts.answerMessage("Methane can not be over 100%");
    meter.clearRequests();
    leave(1);
    EXPECT_EQ(writes(), std::vector<std::string>{"S 496 0.0\r"});
    EXPECT_EQ(window->txtGas[1]->text(), shown("0.0"));
}

TEST_F(GasFrameTest, ANumberTooLargeForANumberIsRefusedAndNothingIsWritten) {
    meter.setValue("R 496", "60.0");
    ASSERT_TRUE(open());
    clickBox(1);
    // 1e999 does not fit in a double. The box goes back to the meter's 60.0 instead of writing 0.0
    // as for 150.
    window->txtGas[1]->setText("1e999");
    ScriptedPrompts prompts;
    prompts.answerMessage(
        "\"1e999\" is out of range: the number is too large. Nothing was sent to the meter.");
    meter.clearRequests();
    leave(1);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(window->txtGas[1]->text(), shown("60.0"));
}

TEST_F(GasFrameTest, ABoxEnteredWithoutAClickIsCheckedButNotWritten) {
    ASSERT_TRUE(open());
    window->txtGas[2]->setText("20");
    meter.clearRequests();
    leave(2);
    EXPECT_TRUE(writes().empty());
    // The unsent 20 is already counted in the 80% total of the caption.
    EXPECT_EQ(window->txtGas[2]->text(), shown("20.0"));
    EXPECT_EQ(caption(), "Mixora: Mix is not 100%, currently at 80%");
}

TEST_F(GasFrameTest, EnterMovesFromMethaneToCarbonDioxideAndStaysOnTheLastRow) {
    ASSERT_TRUE(open());
    clickBox(1);
    // 13 is the carriage-return key code. Enter on row 1 moves to row 2, and on row 2, the last
    // visible row of this mix, it stays.
    window->txtGas_KeyPress(1, 13);
    EXPECT_EQ(lastGasEntry().LastGasBox, 2);
    window->txtGas_KeyPress(2, 13);
    EXPECT_EQ(lastGasEntry().LastGasBox, 2);
}

TEST_F(GasFrameTest, ARebuildAfterAClickShowsTheMeterAndWritesNothing) {
    ASSERT_TRUE(open());
    clickBox(1);
    // The meter now reads 55.0 for methane, and register 497 does not answer. The rebuild shows
    // both values and must not write the clicked box.
    meter.setValue("R 496", "55.0");
    meter.setSilent("R 497");
    meter.clearRequests();
    window->UpdateGasFrame("Digester Mix");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(window->txtGas[1]->text(), shown("55.0"));
    EXPECT_EQ(window->txtGas[2]->text(), shown("0.0"));
}

TEST_F(GasFrameTest, OlderFirmwareGreysPropyleneAndEthylene) {
    for (const char* version : {"Q32x V6.10", "Q32x V7.02"}) {
        meter.setValue("R 23", version);
        ASSERT_TRUE(open());
        const bool old = QString(version).contains("V6");
        // On firmware text with V6, rows 4 and 8 are disabled and grey (224, 224, 224). With V7
        // they are enabled and white, and the selector holds three gases either way.
        for (int row : {4, 8}) {
            EXPECT_EQ(window->txtGas[row]->isEnabled(), !old) << version << " row " << row;
            EXPECT_EQ(window->txtGas[row]->palette().color(QPalette::Base),
                      old ? QColor(224, 224, 224) : QColor(Qt::white));
        }
        EXPECT_EQ(window->Combo_gas_select->count(), 3);
        window->Timer_page_update.start();
        window->close();
        ASSERT_TRUE(waitUntilUnloaded());
    }
}

TEST_F(GasFrameTest, AFrameClickWithoutTheClockOptionChecksThenReportsTheFailedFocusMove) {
    meter.setValue("R 132", "0");
    ASSERT_TRUE(open());
    window->txtGas[2]->setText("10");
    ScriptedPrompts prompts;
    // Register 132 at 0 makes the frame click report the failed focus move, and this scripted
    // answer takes that message. The edited 10 is still checked first, so the caption counts it in
    // the 70%.
    prompts.answerMessage("Daily Total");
    meter.clearRequests();
    window->Frame_gas_select_Click();
    EXPECT_TRUE(writes().empty()) << "no box was clicked yet";
    EXPECT_EQ(caption(), "Mixora: Mix is not 100%, currently at 70%");
}
