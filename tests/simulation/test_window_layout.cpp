#include "simulation/form_simulation.h"
#include "simulation/simulation_window.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/layout_checks.h"

// The simulation window's texts in their own room, with the simulated values
// of the most digits that the meter answers.
class SimulationLayoutTest : public MainWindowTest {};

TEST_F(SimulationLayoutTest, TheWindowShowsItsTextsWhole) {
    meter.setValue("R 45", "12345.678");
    meter.setValue("R 46", "-123.456");
    meter.setValue("R 58", "0");
    meter.setValue("R 100", "0");
    load();
    SimulationWindow simulation(*form);
    simulation.install();
    Globals::flags().SimulationRequested = true;
    tick(0.1);
    Form_simulation* window = simulation.window();
    ASSERT_NE(window, nullptr);
    LayoutChecks::expectControlsApart(window);
    LayoutChecks::expectTextsFit(window);
    // Running, the start button reads its halt caption.
    window->Command_start->setText(Form_simulation::HaltText);
    LayoutChecks::expectTextsFit(window);
}
