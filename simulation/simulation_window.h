#pragma once

#include <QObject>
#include <QPointer>

class Form_main;
class Form_simulation;

// The simulation window of the main window, shown by the polling loop when
// the Simulation button asked for it.
class SimulationWindow : public QObject {
    Q_OBJECT
  public:
    explicit SimulationWindow(Form_main& mainWindow);
    ~SimulationWindow() override;

    // Makes the polling loop's request for the simulation window show this one.
    void install();

    void show();

    // The open window; nullptr when it is not loaded or is closing.
    Form_simulation* window() const;

  private:
    Form_main& main_;
    QPointer<Form_simulation> window_;
};
