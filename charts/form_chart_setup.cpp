// The setup frame of a chart window: the quantity, the scale options, the
// number boxes with their Enter and leaving rules, and the save.
#include <cmath>
#include <limits>

#include "charts/chart_series.h"
#include "charts/form_chart.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "main_window/chart_setting_rules.h"
#include "main_window/form_main.h"
#include "main_window/main_chart_state.h"
#include "main_window/strip_chart.h"
#include "platform/chart_control.h"
#include "platform/settings_store.h"

namespace {

namespace Rules = ChartSettingRules;
namespace Keys = ChartSettingsKeys;

// NaN marks a box with no number; SaveChartSettings tells it apart with std::isnan.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// A box's number in single precision, as typed or shown (regional decimal
// separator or "."); NaN when the text is not numeric. A number too large for
// single precision becomes infinite, which no rule accepts.
double singleOf(const QLineEdit* box) {
    if (!NumberFormat::isNumericText(box->text())) return NotANumber;
    // The float cast keeps the value at the precision of the single fields it may be stored in.
    return double(static_cast<float>(NumberFormat::shownNumberValue(box->text())));
}

// 300 points at 0.5 s give "TIME ( 150.0 secs )".
QString spanText(int points, double seconds) {
    return QStringLiteral("TIME ( ") + NumberFormat::format(points * seconds, u"0.0") +
           QStringLiteral(" secs )");
}

QString points(int count) { return QString::number(count); }
QString oneDecimal(double value) { return NumberFormat::format(value, u"0.0"); }
QString fourDecimals(double value) { return NumberFormat::format(value, u"0.0000"); }

}  // namespace

// Only this window's label changes here; the main window's label changes on save.
void Form_Chart::showSpan() {
    const ChartSettings& c = working();
    lbl_XAxis->setText(spanText(c.PointCount, c.PeriodSeconds));
}

void Form_Chart::cmbDataDisplayed_Click() {
    const int index = cmbDataDisplayed->currentIndex();
    ChartSettings& c = working();
    // Choosing the same quantity again keeps the points.
    if (index == c.PlotQuantity) return;
    c.PlotQuantity = static_cast<int16_t>(index);
    // A new quantity cuts the old points down to one row, with the current row on it, for the next
    // addPoint to build from.
    chartSetup->setRowCount(1);
    chartSetup->setRow(1);
    const QString title = StripChart::titleFor(index);
    if (!title.isEmpty()) chartSetup->setTitleText(title);
}

void Form_Chart::Option1_Click(int index) {
    working().ScaleMode = static_cast<int16_t>(index);
    enableScaleBoxes();
    // Percent mode centres on row 1, the oldest point, at the moment of the click.
    if (index == ScalePercent)
        MainCharts::state().ChartWindowCentre[ChartIndex] = ChartSeries::rowValue(*chartSetup, 1);
}

void Form_Chart::txtNumPoints_Judge(bool onEnter) {
    const QString text = txtNumPoints->text();
    // Text that is no number is left as typed, and nothing changes.
    if (!NumberFormat::isNumericText(text)) return;
    // Rounded half to even: 40.5 gives 40 and 41.5 gives 42.
    const double count = NumberText::roundHalfEven(NumberFormat::shownNumberValue(text));
    ChartSettings& c = working();
    if (Rules::pointCountAccepted(count, onEnter)) {
        c.PointCount = static_cast<int16_t>(count);
        showSpan();
    }
    // The box is rewritten with the kept count, accepted or not; the chart's rows change only with
    // the next addPoint.
    txtNumPoints->setText(points(c.PointCount));
}

void Form_Chart::txtSampleRate_Judge() {
    const double seconds = singleOf(txtSampleRate);
    ChartSettings& c = working();
    if (Rules::periodAccepted(seconds)) {
        c.PeriodSeconds = seconds;
        // A new period makes the next point due at once.
        MainCharts::state().ChartWindowNextUpdate[ChartIndex] = main_.now();
        showSpan();
    }
    txtSampleRate->setText(oneDecimal(c.PeriodSeconds));
}

void Form_Chart::txtMin_Judge() {
    ChartSettings& c = working();
    // The Max box's own number counts when it holds one, else the kept maximum.
    const double maximum = NumberFormat::isNumericText(txtMax->text()) ? singleOf(txtMax) : c.ManualMax;
    const double minimum = singleOf(txtMin);
    if (Rules::manualMinAccepted(minimum, maximum)) c.ManualMin = static_cast<float>(minimum);
    txtMin->setText(fourDecimals(c.ManualMin));
}

void Form_Chart::txtMax_Judge() {
    ChartSettings& c = working();
    // A Min box that holds no number counts as the kept minimum.
    const double minimum = NumberFormat::isNumericText(txtMin->text()) ? singleOf(txtMin) : c.ManualMin;
    const double maximum = singleOf(txtMax);
    if (Rules::manualMaxAccepted(maximum, minimum)) c.ManualMax = static_cast<float>(maximum);
    txtMax->setText(fourDecimals(c.ManualMax));
}

void Form_Chart::txtVerticalMargin_Judge(bool onEnter) {
    ChartSettings& c = working();
    const double margin = singleOf(txtVerticalMargin);
    if (!Rules::marginAccepted(margin)) {
        txtVerticalMargin->setText(oneDecimal(c.MarginPercent));
        return;
    }
    c.MarginPercent = static_cast<float>(margin);
    txtVerticalMargin->setText(oneDecimal(c.MarginPercent));

    ChartSeries::Bounds bounds;
    // These are the extremes of every row, starting from the Bounds defaults.
    for (int row = 1; row <= chartSetup->rowCount(); ++row)
        bounds.take(ChartSeries::rowValue(*chartSetup, row));
    // This read leaves the current row at 1. With the count unchanged, the next addPoint then
    // rewrites, which for up to MaxKeptPoints rows drops the oldest row just as a roll would.
    const double first = ChartSeries::rowValue(*chartSetup, 1);
    const double e = static_cast<float>(first * c.MarginPercent / 200.0);
    // On Enter the axis spans all values widened by e; on leaving, only the first value plus or
    // minus e. First 50 with margin 2 gives e 0.5, so rows from 48 to 52 show 47.5 to 52.5 on
    // Enter and 49.5 to 50.5 on leaving.
    chartSetup->setYAxisMinimum(onEnter ? bounds.lowest - e : first - e);
    chartSetup->setYAxisMaximum(onEnter ? bounds.highest + e : first + e);
}

void Form_Chart::btnSave_Click() { SaveChartSettings(); }

// Writes the settings in the boxes to the store and puts them in force for the
// main window's strip chart of the same index, handing it this window's
// points. What is stored is judged by the boxes' own rules, so that it always
// loads back; a box that holds no acceptable value stores the kept working
// setting instead.
void Form_Chart::SaveChartSettings() {
    const int i = ChartIndex;
    MainChartState& state = MainCharts::state();
    const ChartSettings& c = working();
    ChartSettings& m = state.MainChartSettings[i];
    // Each key is stored under this chart's own name for it.
    auto store = [i](const QString& key, const QString& text) {
        SettingsStore::set(Keys::Section, Keys::forChart(key, i), text);
    };

    // A count typed in another form ("5.5", " 40") goes in as the plain whole number the box takes from it.
    const QString pointsText = txtNumPoints->text();
    // Rounded as txtNumPoints_Judge rounds it; text that is no number gives NaN.
    const double typed = NumberFormat::isNumericText(pointsText)
                             ? NumberText::roundHalfEven(NumberFormat::shownNumberValue(pointsText))
                             : NotANumber;
    // The count is the kept working count, or the default when that fails the rule, unless the
    // box's count passes.
    int count = Rules::pointCountAccepted(c.PointCount) ? c.PointCount
                                                        : ChartSettings::toShort(Keys::DefaultNumPoints);
    QString countText = points(count);
    if (Rules::pointCountAccepted(typed)) {
        count = static_cast<int>(typed);
        countText = points(count);
    }
    store(Keys::NumPoints, countText);
    m.PointCount = static_cast<int16_t>(count);

    // Each setting follows the same order: the working value if the rule accepts it, else the
    // default.
    const double period = Rules::periodAccepted(c.PeriodSeconds)
                              ? c.PeriodSeconds
                              : ChartSettings::toDouble(Keys::DefaultChartSampleTime);
    store(Keys::ChartSampleTime, Rules::doubleText(period));
    // Chart 1 takes the stored period; Chart 2 takes the box's shown value when accepted and makes
    // both its next points due at once.
    if (i == 0) {
        m.PeriodSeconds = period;
    } else {
        const double shown = singleOf(txtSampleRate);
        m.PeriodSeconds = Rules::periodAccepted(shown) ? shown : period;
        const QDateTime now = main_.now();
        state.ChartWindowNextUpdate[i] = now;
        state.MainChartNextUpdate[i] = now;
    }

    const float margin = Rules::marginAccepted(c.MarginPercent)
                             ? c.MarginPercent
                             : ChartSettings::toSingle(Keys::DefaultVerticalMargin);
    store(Keys::VerticalMargin, Rules::singleText(margin));
    m.MarginPercent = margin;

    const int16_t mode = Rules::scaleModeAccepted(c.ScaleMode)
                             ? c.ScaleMode
                             : ChartSettings::toShort(Keys::DefaultVerticalMarginFixed);
    store(Keys::VerticalMarginFixed, QString::number(mode));
    m.ScaleMode = mode;

    const double minBox = singleOf(txtMin);
    const double maxBox = singleOf(txtMax);
    // Each box is judged against the other box, or against the kept bound when the other holds no
    // number.
    double minimum =
        Rules::manualMinAccepted(minBox, std::isnan(maxBox) ? c.ManualMax : maxBox) ? minBox : c.ManualMin;
    double maximum =
        Rules::manualMaxAccepted(maxBox, std::isnan(minBox) ? c.ManualMin : minBox) ? maxBox : c.ManualMax;
    // The pair is checked again, and if it fails, both bounds are replaced together by the
    // defaults.
    if (!Rules::manualMinAccepted(minimum, maximum) || !Rules::manualBoundAccepted(maximum)) {
        minimum = ChartSettings::toSingle(Keys::DefaultChartMin);
        maximum = ChartSettings::toSingle(Keys::DefaultChartMax);
    }
    store(Keys::ChartMin, Rules::singleText(static_cast<float>(minimum)));
    store(Keys::ChartMax, Rules::singleText(static_cast<float>(maximum)));
    m.ManualMin = static_cast<float>(minimum);
    m.ManualMax = static_cast<float>(maximum);

    // The main window's span now uses the saved count and period.
    main_.lblXaxis[i]->setText(spanText(m.PointCount, m.PeriodSeconds));

    const int quantity = cmbDataDisplayed->currentIndex();
    // The quantity is stored only when valid and different from the strip chart's.
    if (Rules::quantityAccepted(quantity) && quantity != m.PlotQuantity) {
        store(Keys::DataType, QString::number(quantity));
        m.PlotQuantity = static_cast<int16_t>(quantity);
    }
    const QString title = StripChart::titleFor(m.PlotQuantity);
    if (!title.isEmpty()) main_.chartMain[i]->setTitleText(title);

    // The strip chart takes this window's points and ends on its last row.
    ChartSeries::copyRows(*chartSetup, *main_.chartMain[i]);
}
