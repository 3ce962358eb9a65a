#include "simulation/simulation_window.h"

#include "main_window/form_main.h"
#include "simulation/form_simulation.h"

SimulationWindow::SimulationWindow(Form_main& mainWindow) : main_(mainWindow) {}

SimulationWindow::~SimulationWindow() { delete window_.data(); }

void SimulationWindow::install() {
    main_.openers.simulation = [this] { show(); };
}

Form_simulation* SimulationWindow::window() const {
    Form_simulation* w = window_;
    return w && !w->closed() ? w : nullptr;
}

void SimulationWindow::show() {
    // The polling loop stopped itself for this window. A window that is open
    // already does not load again, so the loop is started again here.
    if (Form_simulation* w = window()) {
        main_.tmrCharts.start();
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    // A closed window still waiting for its handlers deletes itself once they return.
    window_ = new Form_simulation(main_);
    window_->Form_Load();
    if (window_ && !window_->closed()) window_->show();
}
