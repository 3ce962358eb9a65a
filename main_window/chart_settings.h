#pragma once

#include <QString>
#include <cstdint>

// What a strip chart plots.
enum ChartQuantity : int16_t {
    QuantityFlow = 0,
    QuantityTotal = 1,
    QuantityTemperature = 2,
};

// How a strip chart scales its Y axis.
enum ChartScaleMode : int16_t {
    ScalePercent = 0,  // the centre value plus and minus a margin in percent of it
    ScaleManual = 1,   // ManualMin to ManualMax
    ScaleAuto = 2,     // lowest to highest plotted value
};

// The section and keys of the strip-chart settings. Each key is stored with the
// chart index appended as one digit ("NumPoints1").
namespace ChartSettingsKeys {

inline const QString Section = QStringLiteral("Chart Settings");

inline const QString NumPoints = QStringLiteral("NumPoints");
inline const QString DataType = QStringLiteral("DataType");
inline const QString VerticalMargin = QStringLiteral("VerticalMargin");
inline const QString VerticalMarginFixed = QStringLiteral("VerticalMarginFixed");
inline const QString ChartMin = QStringLiteral("ChartMin");
inline const QString ChartMax = QStringLiteral("ChartMax");
inline const QString ChartSampleTime = QStringLiteral("ChartSampleTime");

inline const QString DefaultNumPoints = QStringLiteral("20");
inline const QString DefaultVerticalMargin = QStringLiteral("0.2");
inline const QString DefaultVerticalMarginFixed = QStringLiteral("2");
inline const QString DefaultChartMin = QStringLiteral("25");
inline const QString DefaultChartMax = QStringLiteral("50");
inline const QString DefaultChartSampleTime = QStringLiteral("2");

// "NumPoints" and chart 1 give "NumPoints1".
QString forChart(const QString& key, int chartIndex);

}  // namespace ChartSettingsKeys

// The range of what a chart window's box accepts for a setting. A stored
// setting outside it, or one that spells no number, loads as its default.
struct ChartSettingLimits {
    double lowest;
    double highest;
};

namespace ChartSettingsLimits {

inline constexpr ChartSettingLimits PointCount{5, 1000};
inline constexpr ChartSettingLimits PeriodSeconds{0.5, 10};
inline constexpr ChartSettingLimits MarginPercent{0, 100};
inline constexpr ChartSettingLimits ManualBound{-1000000, 1000000};  // ManualMin and ManualMax

}  // namespace ChartSettingsLimits

// The persisted settings of one strip chart.
struct ChartSettings {
    int16_t PointCount = 0;
    int16_t PlotQuantity = QuantityFlow;
    float MarginPercent = 0.0f;
    int16_t ScaleMode = ScalePercent;
    float ManualMin = 0.0f;
    float ManualMax = 0.0f;
    double PeriodSeconds = 0.0;

    // A settings text turned into each field's type; a text that spells no number gives 0.
    static int16_t toShort(const QString& text);
    static float toSingle(const QString& text);
    static double toDouble(const QString& text);

    // One setting of chart `chartIndex` from the settings store, with its default.
    static QString read(const QString& key, int chartIndex, const QString& defaultValue);

    // A stored number within `limits`, or the default's value when the stored
    // text spells no number or one outside them. The whole form rounds first,
    // halves to even, and judges the rounded number.
    static double readNumber(const QString& key, int chartIndex, const QString& defaultValue,
                             ChartSettingLimits limits);
    static double readWholeNumber(const QString& key, int chartIndex, const QString& defaultValue,
                                  ChartSettingLimits limits);
};
