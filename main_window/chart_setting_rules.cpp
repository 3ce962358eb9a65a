/*
 * Checks values typed into the chart windows' boxes against the ChartSettingsLimits ranges, and
 * writes the settings texts with a fixed precision for each type.
 */
#include "main_window/chart_setting_rules.h"

#include <cmath>

namespace ChartSettingRules {
namespace {

namespace Limits = ChartSettingsLimits;

bool within(double value, ChartSettingLimits limits) {
    return std::isfinite(value) && value >= limits.lowest && value <= limits.highest;
}

}  // namespace

bool pointCountAccepted(double count, bool onEnter) {
    const ChartSettingLimits limits =
        onEnter ? Limits::PointCount : ChartSettingLimits{Limits::PointCount.lowest, MaxPointsOnLeaving};
    return within(count, limits) && count == std::floor(count);
}

bool periodAccepted(double seconds) { return within(seconds, Limits::PeriodSeconds); }

bool marginAccepted(double percent) { return within(percent, Limits::MarginPercent); }

bool manualBoundAccepted(double bound) { return within(bound, Limits::ManualBound); }

bool manualMinAccepted(double minimum, double maximum) {
    // Written as !(minimum > maximum), so a minimum equal to the maximum is accepted, while
    // manualMaxAccepted needs the maximum strictly above the minimum.
    return manualBoundAccepted(minimum) && !(minimum > maximum);
}

bool manualMaxAccepted(double maximum, double minimum) {
    return manualBoundAccepted(maximum) && maximum > minimum;
}

bool quantityAccepted(int quantity) { return quantity >= QuantityFlow && quantity <= QuantityTemperature; }

bool scaleModeAccepted(int mode) { return mode >= ScalePercent && mode <= ScaleAuto; }

// Seven significant digits is about what a float holds, so a float value comes back to the same
// float when it is read again.
QString singleText(float value) { return QString::number(double(value), 'g', 7); }

QString doubleText(double value) { return QString::number(value, 'g', 15); }

}  // namespace ChartSettingRules
