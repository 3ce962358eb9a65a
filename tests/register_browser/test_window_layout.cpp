/*
 * Shows the register browser filled by a full read and one scan pass, then the file chooser and
 * the error list. Each is checked with LayoutChecks for controls that overlap and texts that are
 * cut off. The browser goes through the same setup steps as the register browser tests, in the
 * same order.
 */
#include <gtest/gtest.h>

#include "link/meter_units.h"
#include "link/startup_tables.h"
#include "register_browser/form1.h"
#include "register_browser/form_error_list.h"
#include "register_browser/form_file_select.h"
#include "tests/support/layout_checks.h"
#include "tests/support/meter_link_fixture.h"

// The register browser after a read of every register, and the two spare
// dialogs, their texts in their own room.
namespace {

class BrowserLayoutTest : public MeterLinkTest {};

void expectLaidOut(QWidget* window) {
    window->show();
    LayoutChecks::expectControlsApart(window);
    LayoutChecks::expectTextsFit(window);
}

}  // namespace

TEST_F(BrowserLayoutTest, TheRegisterBrowserShowsItsTextsWhole) {
    Globals::resetTables();
    Timer_wait::resetUnits();
    Form1::RegisterListBusy() = false;
    Form1 browser;
    Globals::InitTables();
    Timer_wait::ReadMeterUnits();
    browser.Command_display_Click();
    // Stopping Timer3 keeps further scan ticks from changing the grid while it is measured.
    browser.Timer3.stop();
    browser.Timer3_Timer();
    expectLaidOut(&browser);
}

TEST(SpareDialogsLayout, TheFileChooserAndTheErrorListShowTheirTextsWhole) {
    Form_file_select chooser;
    expectLaidOut(&chooser);
    Form_error_list errors;
    expectLaidOut(&errors);
}
