#pragma once

#include <QDateTime>
#include <array>

#include "main_window/chart_settings.h"

// The strip charts' shared state. Index 0 is the first strip chart and the
// first chart window, index 1 the second of each; index 2 is never used.
struct MainChartState {
    static constexpr int Slots = 3;

    std::array<ChartSettings, Slots> MainChartSettings{};    // in force for the strip charts
    std::array<ChartSettings, Slots> ChartWindowSettings{};  // the chart windows' working copy
    std::array<double, Slots> MainChartAxisMin{};
    std::array<double, Slots> MainChartAxisMax{};
    std::array<double, Slots> MainChartCentre{};  // centre of the percent scale
    std::array<QDateTime, Slots> MainChartNextUpdate{};
    std::array<QDateTime, Slots> ChartWindowNextUpdate{};
    std::array<double, Slots> ChartWindowCentre{};  // centre of a chart window's percent scale
    double ReadoutPeriod = 0.0;                     // seconds
    QDateTime ReadoutNextUpdate;
};

namespace MainCharts {

MainChartState& state();
void resetState();

}  // namespace MainCharts
