/*
 * Checks that the main window and the port dialog lay out with no overlapping controls and no
 * clipped texts when they show their widest contents. The main-window test writes meter registers
 * through the fixture's meter and has the form read them. It then shows the form, activates its
 * layout and runs both layout checks. After that it checks the alarm frame again for each alarm
 * register value.
 */
#include <QFontMetrics>
#include <QLayout>

#include "link/meter_units.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/layout_checks.h"

// The main window and the port dialog with the longest texts that their boxes
// and lines take.
namespace {

class WindowLayoutTest : public MainWindowTest {
  protected:
    // Showing alone can leave the layout pending, so activating it gives the final geometry before
    // the checks measure anything.
    static void shown(QWidget* window) {
        window->show();
        if (window->layout()) window->layout()->activate();
    }

    static void expectLaidOut(QWidget* window) {
        LayoutChecks::expectControlsApart(window);
        LayoutChecks::expectTextsFit(window);
    }
};

}  // namespace

TEST_F(WindowLayoutTest, TheMainWindowShowsItsLongestReadoutsAndAlarmsWhole) {
    load();
    // The widest flow unit, and values of the most digits the read-outs show.
    const StartupTables& tables = Globals::tables();
    const QFontMetrics fm(form->txtFlow->font());
    int widest = 0;
    // Keeps the last index whose total-unit name or flow-unit name is wider than that of the
    // current pick, measured in the flow read-out's font; the loop runs over the count of flow
    // names and indexes the total names the same way.
    for (int i = 0; i < int(std::size(tables.FlowUnitNames)); ++i)
        if (fm.horizontalAdvance(tables.TotalUnitNames[i]) >
                fm.horizontalAdvance(tables.TotalUnitNames[widest]) ||
            fm.horizontalAdvance(tables.FlowUnitNames[i]) >
                fm.horizontalAdvance(tables.FlowUnitNames[widest]))
            widest = i;
    // The chosen index is written to R 22 as the code that UnitIndexToCode gives for it.
    meter.setValue("R 22", std::to_string(Timer_wait::UnitIndexToCode(widest)));
    for (auto [key, value] :
         {std::pair{"R 0", "12345.678"}, {"R 12", "-123.45"}, {"R 20", "123456789.1"}, {"R 21", "123456.7"}})
        meter.setValue(key, value);
    Timer_wait::ReadMeterUnits();
    tick(0.6);
    shown(form.get());
    expectLaidOut(form.get());

    // Each value is written to R 106 before the alarms update, and only the alarm frame's texts
    // are checked for each one.
    for (const char* word : {"15", "240", "3840", "61440"}) {
        meter.setValue("R 106", word);
        form->UpdateMainAlarms();
        shown(form.get());
        LayoutChecks::expectTextsFit(form->Frame_alarms);
    }
}

TEST_F(WindowLayoutTest, ThePortDialogShowsItsTextsWhole) {
    load();
    Form_com_select& dialog = form->comSelect();
    dialog.show();
    expectLaidOut(&dialog);
}
