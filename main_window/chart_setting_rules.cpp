#include "main_window/chart_setting_rules.h"

#include <cmath>

namespace ChartSettingRules {
namespace {

bool within(double value, double lowest, double highest) {
    return std::isfinite(value) && value >= lowest && value <= highest;
}

}  // namespace

bool pointCountAccepted(double count, bool onEnter) {
    return within(count, MinPoints, onEnter ? MaxPointsOnEnter : MaxPointsOnLeaving) &&
           count == std::floor(count);
}

bool periodAccepted(double seconds) { return within(seconds, MinPeriodSeconds, MaxPeriodSeconds); }

bool marginAccepted(double percent) { return within(percent, MinMarginPercent, MaxMarginPercent); }

bool manualBoundAccepted(double bound) { return within(bound, -ManualLimit, ManualLimit); }

bool manualMinAccepted(double minimum, double maximum) {
    return manualBoundAccepted(minimum) && !(minimum > maximum);
}

bool manualMaxAccepted(double maximum, double minimum) {
    return manualBoundAccepted(maximum) && maximum > minimum;
}

bool quantityAccepted(int quantity) { return quantity >= QuantityFlow && quantity <= QuantityTemperature; }

bool scaleModeAccepted(int mode) { return mode >= ScalePercent && mode <= ScaleAuto; }

QString singleText(float value) { return QString::number(double(value), 'g', 7); }

QString doubleText(double value) { return QString::number(value, 'g', 15); }

}  // namespace ChartSettingRules
