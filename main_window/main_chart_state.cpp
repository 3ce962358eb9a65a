/*
 * Keeps one shared chart state, built on first use and resettable to its defaults.
 */
#include "main_window/main_chart_state.h"

namespace MainCharts {

MainChartState& state() {
    static MainChartState s;
    return s;
}

void resetState() { state() = MainChartState{}; }

}  // namespace MainCharts
