/*
 * Reads one strip chart's settings from the "Chart Settings" section, each key with the chart
 * index appended, and converts the stored texts to the field types. readNumber and readWholeNumber
 * keep a stored value only when its text is numeric as a whole and the value lies within the
 * limits. Otherwise they fall back to the value of the default text.
 */
#include "main_window/chart_settings.h"

#include <algorithm>
#include <limits>

#include "link/number_format.h"
#include "link/number_text.h"
#include "platform/settings_store.h"

namespace ChartSettingsKeys {

QString forChart(const QString& key, int chartIndex) { return key + QString::number(chartIndex); }

}  // namespace ChartSettingsKeys

namespace {

double judged(const QString& text, double value, const QString& defaultValue, ChartSettingLimits limits) {
    // The limits are checked on the value passed in, which in the whole form is already rounded;
    // the default's own value is never checked against them.
    const bool accepted =
        NumberFormat::isNumericText(text) && value >= limits.lowest && value <= limits.highest;
    return accepted ? value : NumberText::leadingNumberValue(defaultValue);
}

}  // namespace

int16_t ChartSettings::toShort(const QString& text) {
    const double rounded = NumberText::wholeValue(text);
    // Values beyond int16_t are pinned to its ends, so a text whose whole value is 40000 gives
    // 32767 instead of wrapping.
    const double clamped = std::clamp(rounded, double(std::numeric_limits<int16_t>::min()),
                                      double(std::numeric_limits<int16_t>::max()));
    return static_cast<int16_t>(clamped);
}

float ChartSettings::toSingle(const QString& text) {
    return static_cast<float>(NumberText::leadingNumberValue(text));
}

double ChartSettings::toDouble(const QString& text) { return NumberText::leadingNumberValue(text); }

QString ChartSettings::read(const QString& key, int chartIndex, const QString& defaultValue) {
    return SettingsStore::get(ChartSettingsKeys::Section, ChartSettingsKeys::forChart(key, chartIndex),
                              defaultValue);
}

double ChartSettings::readNumber(const QString& key, int chartIndex, const QString& defaultValue,
                                 ChartSettingLimits limits) {
    const QString text = read(key, chartIndex, defaultValue);
    return judged(text, NumberText::leadingNumberValue(text), defaultValue, limits);
}

double ChartSettings::readWholeNumber(const QString& key, int chartIndex, const QString& defaultValue,
                                      ChartSettingLimits limits) {
    const QString text = read(key, chartIndex, defaultValue);
    // Rounding again after judging also makes a fractional default come back whole, halves to
    // even: a default of "2.5" gives 2.
    return NumberText::roundHalfEven(judged(text, NumberText::wholeValue(text), defaultValue, limits));
}
