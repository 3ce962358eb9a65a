/*
 * Starts the program: applies an optional settings folder, builds the main window, lets the other
 * windows install their openers into it, then loads it, shows it and runs the event loop.
 */
#include <QApplication>
#include <QCommandLineParser>

#include "charts/chart_windows.h"
#include "configuration/config_opening.h"
#include "main_window/form_main.h"
#include "platform/settings_store.h"
#include "reports/report_buttons.h"
#include "simulation/simulation_window.h"
#include "verification/verification_windows.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KD7M");

    QCommandLineParser options;
    options.addHelpOption();
    QCommandLineOption settingsFolder("settings-dir",
                                      "Keep the settings in <folder> instead of the user's own.", "folder");
    options.addOption(settingsFolder);
    options.process(app);
    // Set before any window is built, so every later settings read uses the chosen folder.
    if (options.isSet(settingsFolder)) SettingsStore::setFolder(options.value(settingsFolder));

    Form_main window;
    ConfigWindow::install(window);
    Reports::InstallReportOpeners(window);
    ChartWindows chartWindows(window);
    chartWindows.install();
    VerificationWindows::install(window);
    SimulationWindow simulationWindow(window);
    simulationWindow.install();
    // Loads only after every install, so the buttons and the polling find their openers and chart
    // updates already in place.
    window.Form_Load();
    window.show();
    return app.exec();
}
