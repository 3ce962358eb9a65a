/*
 * Drives the register browser window Form1 against the emulated meter that MeterLinkTest provides.
 * SetUp resets the shared tables and units and clears the busy flag. It then builds the window,
 * loads the tables, reads the meter's units, and last clears the recorded requests. Grid 2 lists
 * each list row two grid rows lower, with names in column 1 and values in column 2. Grid 1 shows
 * the scan items. Requests are compared after Retries::folded has merged each retry into the
 * sending it repeats, so their indexes follow the order of sendings.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "link/meter_units.h"
#include "link/startup_tables.h"
#include "register_browser/form1.h"
#include "tests/support/meter_link_fixture.h"
#include "tests/support/retries.h"
#include "tests/support/scripted_prompts.h"

namespace {

class RegisterBrowserTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        MeterLinkTest::SetUp();
        Globals::resetTables();
        Timer_wait::resetUnits();
        Form1::RegisterListBusy() = false;
        browser = std::make_unique<Form1>();
        Globals::InitTables();
        Timer_wait::ReadMeterUnits();
        // Drops the reads made while the units were loaded, so each test's own requests start at
        // index 0.
        meter.clearRequests();
    }
    void TearDown() override {
        browser.reset();
        MeterLinkTest::TearDown();
    }

    // Grid row 0 is the header and row 1 is blank, so for list rows up to 127 register r sits in
    // grid row r + 2.
    QString value(int gridRow) const { return browser->MSFlexGrid2->textMatrix(gridRow, 2); }
    QString scanValue(int item) const { return browser->MSFlexGrid1->textMatrix(item + 2, 2); }
    // The row and column are set first because the click handler acts on the grid's current cell.
    // Column 2 is the value column, and a click in column 1 must write nothing.
    void clickValueCell(int gridRow, int col = 2) {
        browser->MSFlexGrid2->setRow(gridRow);
        browser->MSFlexGrid2->setCol(col);
        browser->MSFlexGrid2_Click();
    }

    std::unique_ptr<Form1> browser;
};

// Grid rows 126 and 130 both show register 124, each under a different name. Row 177, after the
// last entry, is empty.
TEST_F(RegisterBrowserTest, LoadListsTheRegistersInListOrder) {
    FlexGrid& grid = *browser->MSFlexGrid2;
    EXPECT_EQ(grid.textMatrix(0, 0), "Index");
    EXPECT_EQ(grid.textMatrix(0, 2), "Value");
    EXPECT_EQ(grid.textMatrix(1, 1), "");
    EXPECT_EQ(grid.textMatrix(2, 1), "Flow Eng");
    EXPECT_EQ(grid.textMatrix(126, 0), "124");
    EXPECT_EQ(grid.textMatrix(126, 1), "RST_Tot_dsbl");
    EXPECT_EQ(grid.textMatrix(130, 0), "124");
    EXPECT_EQ(grid.textMatrix(130, 1), "Tot_rst Inhibit");
    EXPECT_EQ(grid.textMatrix(176, 1), "Status2");
    EXPECT_EQ(grid.textMatrix(177, 1), "");
    for (int row = 2; row <= 176; ++row) EXPECT_FALSE(grid.textMatrix(row, 1).isEmpty()) << row;
    EXPECT_EQ(Globals::tables().FlowUnitNames[25], "MCFD");
    EXPECT_EQ(Globals::tables().SizeUnitNames[25], "Ft^2");
}

TEST_F(RegisterBrowserTest, ReadAllAsksEveryRegisterInOrderAndEndsWithTheScanOn) {
    meter.setValue("R 23", "Q32x V6.10");
    meter.setValue("R 29", "0.5");
    meter.setValue("R 24", "1234");
    meter.setValue("R 42", "secret");
    ASSERT_FALSE(browser->scanEnabled());
    browser->Command_display_Click();
    // The full read leaves the scan switched on, so Timer3 is stopped at once to keep further
    // ticks from adding reads.
    browser->Timer3.stop();
    const auto requests = Retries::folded(received());
    // One R request per list row, in list order, so request 128 asks for register 124 a second
    // time.
    ASSERT_GE(requests.size(), 175u);
    EXPECT_EQ(requests[0].substr(0, 6), "R 000\r");
    EXPECT_EQ(requests[127].substr(0, 6), "R 127\r");
    EXPECT_EQ(requests[128].substr(0, 6), "R 124\r");
    EXPECT_EQ(requests[129].substr(0, 6), "R 226\r");
    EXPECT_EQ(requests[174].substr(0, 6), "R 247\r");
    EXPECT_EQ(value(23 + 2), " Q32x V6.10");  // a text register keeps its leading blank
    EXPECT_EQ(value(29 + 2), QString("0") + QLocale().decimalPoint() + "5");
    // Registers 24 and 42 show asterisks whatever the meter answers, while other values use the
    // regional decimal point.
    EXPECT_EQ(value(24 + 2), "********");
    EXPECT_EQ(value(42 + 2), "********");
    EXPECT_FALSE(Form1::RegisterListBusy());
}

// Change prompts for a value and sends S with the register in three digits and the typed text,
// then reads the register back. For register 29, the answer 2.75 goes out as "S 029 2.75",
// followed by "R 029". Afterwards the scan is on.
TEST_F(RegisterBrowserTest, ChangeWritesTheTypedValueAndShowsWhatTheMeterReadsBack) {
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Value", "2.75");
    clickValueCell(29 + 2);
    const auto requests = Retries::folded(received());
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, 11), "S 029 2.75\r");
    EXPECT_EQ(requests[1].substr(0, 6), "R 029\r");
    EXPECT_EQ(value(29 + 2), QString("2") + QLocale().decimalPoint() + "75");
    EXPECT_TRUE(browser->scanEnabled());
    EXPECT_EQ(prompts.seen()[0].title, "KD7M_View");
    EXPECT_FALSE(prompts.seen()[0].masked);
}

// Register 42 is entered in a masked prompt and is still shown as asterisks after the write.
TEST_F(RegisterBrowserTest, PasswordRegistersAreTypedMaskedAndNeverShown) {
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Value", "4321");
    clickValueCell(42 + 2);
    EXPECT_TRUE(prompts.seen()[0].masked);
    EXPECT_EQ(value(42 + 2), "********");
    EXPECT_EQ(received()[0].substr(0, 11), "S 042 4321\r");
}

TEST_F(RegisterBrowserTest, CancelOrAClickOutsideTheValuesWritesNothing) {
    // The scan is started first, so the test shows that a cancel switches it off.
    browser->Timer3.start();
    {
        ScriptedPrompts prompts;
        prompts.answerInput("Enter Value", "");
        clickValueCell(29 + 2);
    }
    EXPECT_FALSE(browser->scanEnabled());  // a cancelled change leaves the scan off
    EXPECT_EQ(value(29 + 2), "");
    ScriptedPrompts none;  // any prompt now fails the test
    // Rows 0 and 1 are the header and the blank row, rows 177 and 200 lie past the last register,
    // and column 1 holds names. None of these clicks may prompt or write.
    for (int row : {0, 1, 177, 200}) clickValueCell(row);
    clickValueCell(29 + 2, 1);
    for (const std::string& r : received()) EXPECT_NE(r[0], 'S') << r;
}

TEST_F(RegisterBrowserTest, AValueThatCannotBeSentIsRefusedWithAMessage) {
    ScriptedPrompts prompts;
    // The answer contains a carriage return, the character that ends each request, so no S request
    // may go out and the message must be shown.
    prompts.answerInput("Enter Value", "1\rS 57 2").answerMessage("cannot be sent");
    clickValueCell(29 + 2);
    EXPECT_TRUE(received().empty() || received()[0][0] != 'S');
    EXPECT_TRUE(prompts.allAnswered());
}

TEST_F(RegisterBrowserTest, WhileAllRegistersAreReadAClickOnlyRefreshesTheUnits) {
    // While the full read holds the busy flag, a click only sends reads that refresh the units,
    // and it never prompts.
    Form1::RegisterListBusy() = true;
    ScriptedPrompts none;
    clickValueCell(29 + 2);
    const auto requests = Retries::folded(received());
    ASSERT_FALSE(requests.empty());
    for (const std::string& r : requests) EXPECT_EQ(r[0], 'R') << r;
}

// One scan pass sends exactly one read for each of the 21 items. Item 0 gets the current flow unit
// after a blank, and item 14 gets its own unit text.
TEST_F(RegisterBrowserTest, ScanPassShowsValuesWithTheirUnits) {
    meter.setValue("R 0", "125.43");
    meter.setValue("R 21", "812.3");
    meter.setValue("R 101", "295.2");
    browser->Timer3_Timer();
    EXPECT_EQ(browser->MSFlexGrid1->textMatrix(2, 1), "FlowEng");
    const QString flowUnit = Timer_wait::units().CurrentFlowUnit;
    EXPECT_FALSE(flowUnit.isEmpty());
    EXPECT_EQ(scanValue(0), QString("125") + QLocale().decimalPoint() + "43 " + flowUnit);
    EXPECT_EQ(scanValue(14), QString("812") + QLocale().decimalPoint() + "3 Hr");
    EXPECT_EQ(scanValue(15), QString("295") + QLocale().decimalPoint() + "2");  // no unit for UnitNone
    EXPECT_EQ(Retries::folded(received()).size(), 21u);
}

TEST_F(RegisterBrowserTest, WithoutAMeterEveryValueReadsNoResponse) {
    // With no answer, every scan cell shows "No resp/" and a written value reads back as
    // "no_resp/".
    meter.setFault(MeterEmulator::Fault::Silent);
    browser->Timer3_Timer();
    for (int item = 0; item < 21; ++item) EXPECT_EQ(scanValue(item), "No resp/") << item;
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Value", "1");
    clickValueCell(29 + 2);
    EXPECT_EQ(value(29 + 2), "no_resp/");
}

// The picture of the window in the documentation: written when
// KD7M_SCREENSHOT_DIR names a folder.
TEST_F(RegisterBrowserTest, Screenshot) {
    const QString folder = qEnvironmentVariable("KD7M_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KD7M_SCREENSHOT_DIR is not set";
    // A full read and one scan pass fill both grids before the window is shown and grabbed.
    browser->Command_display_Click();
    browser->Timer3.stop();
    browser->Timer3_Timer();
    browser->show();
    EXPECT_TRUE(browser->grab().save(QDir(folder).filePath("register-browser.png")));
}

}  // namespace
