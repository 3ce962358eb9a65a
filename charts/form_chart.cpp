/*
 * Builds a chart window, fills it from the main window's strip chart of the same index, adds each
 * point the polling loop hands it, lays it out on resize and tears it down on close. Form_Load
 * runs initChart, which copies most of the strip chart's settings into this window's working
 * settings in the shared state and its rows into chartSetup, then marks the window open and idle
 * in the shared flags. UpdateChart reads one register value for the working quantity and adds it
 * through ChartSeries. updateDepth_ and the idle flag tell Form_Unload whether an update is in
 * progress; if so, tmrShutDown postpones the deletion.
 */
#include "charts/form_chart.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>

#include "charts/chart_series.h"
#include "charts/chart_window_layout.h"
#include "link/app_version_text.h"
#include "link/globals_state.h"
#include "link/number_format.h"
#include "link/register_reads.h"
#include "main_window/form_main.h"
#include "main_window/main_chart_state.h"
#include "main_window/strip_chart.h"
#include "platform/chart_control.h"

namespace {

using ChartWindowLayout::px;

// While closing, the window checks every 200 ms whether the update it waits for has returned.
constexpr int ShutDownInterval = 200;

QRect twipsRect(int left, int top, int width, int height) { return px(QRect(left, top, width, height)); }

QLabel* rightLabel(const QString& text, QRect place, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(place);
    return label;
}

QLineEdit* centredBox(const QString& text, QRect place, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(place);
    return box;
}

void separator(int left, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twipsRect(left, 120, 30, 1200));
}

QString colourStyle(const QColor& colour) {
    return QStringLiteral("background-color: rgb(%1, %2, %3);")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

}  // namespace

Form_Chart::Form_Chart(int chartIndex, Form_main& mainWindow, QWidget* parent)
    : QWidget(parent), ChartIndex(chartIndex), main_(mainWindow) {
    buildControls();
    connectControls();
    tmrShutDown.setInterval(ShutDownInterval);
    connect(&tmrShutDown, &QTimer::timeout, this, &Form_Chart::tmrShutDown_Timer);
}

Form_Chart::~Form_Chart() = default;

void Form_Chart::buildControls() {
    const ChartWindowLayout::Look& look = ChartWindowLayout::lookOf(ChartIndex);
    setWindowTitle(look.caption);
    // Fixed to the design inside size; Command_chart_Click later sets its own fixed width.
    setFixedSize(px(ChartWindowLayout::ClientSize.width()), px(ChartWindowLayout::ClientSize.height()));

    Frame1 = new QGroupBox(look.frameCaption, this);
    Frame1->setGeometry(twipsRect(120, 120, 8775, 1332));
    Label3 = rightLabel("Total Points", twipsRect(60, 240, 1440, 285), Frame1);
    txtNumPoints = centredBox("300", twipsRect(1560, 240, 855, 285), Frame1);
    Label2 = rightLabel("Update Rate (s)", twipsRect(60, 600, 1440, 285), Frame1);
    txtSampleRate = centredBox("0.5", twipsRect(1560, 600, 852, 285), Frame1);
    Label1 = rightLabel("Parameter", twipsRect(60, 960, 1440, 285), Frame1);
    cmbDataDisplayed = new QComboBox(Frame1);
    cmbDataDisplayed->addItems({"Flow", "Total", "Temperature"});
    cmbDataDisplayed->setGeometry(twipsRect(1560, 960, 1572, 315));

    Option1[ScaleManual] = new QRadioButton("Manual Settings", Frame1);
    Option1[ScaleManual]->setGeometry(twipsRect(3810, 240, 1815, 285));
    Label4 = rightLabel("Min", twipsRect(3480, 600, 420, 285), Frame1);
    txtMin = centredBox("0", twipsRect(3960, 600, 1500, 285), Frame1);
    Label5 = rightLabel("Max", twipsRect(3480, 960, 420, 285), Frame1);
    txtMax = centredBox("100", twipsRect(3960, 960, 1500, 285), Frame1);
    txtMin->setEnabled(false);
    txtMax->setEnabled(false);
    Option1[ScalePercent] = new QRadioButton("% Scale", Frame1);
    Option1[ScalePercent]->setGeometry(twipsRect(5820, 240, 1080, 285));
    txtVerticalMargin = centredBox("2.0", twipsRect(5880, 600, 630, 285), Frame1);
    Option1[ScaleAuto] = new QRadioButton("Auto", Frame1);
    Option1[ScaleAuto]->setGeometry(twipsRect(7200, 240, 1080, 285));
    auto* options = new QButtonGroup(this);
    // Each button sits at its scale mode's index and gets that index as its id, so idClicked hands
    // Option1_Click the mode itself.
    for (int mode = 0; mode < int(Option1.size()); ++mode) options->addButton(Option1[mode], mode);
    connect(options, &QButtonGroup::idClicked, this, &Form_Chart::Option1_Click);

    btnSave = new QPushButton("Save Settings", Frame1);
    btnSave->setGeometry(twipsRect(7200, 720, 1515, 492));
    btnSave->setStyleSheet(colourStyle(look.colour) + QStringLiteral(" font-weight: bold;"));
    for (int left : {3360, 5640, 6960}) separator(left, Frame1);

    chartSetup = new ChartControl(this);
    chartSetup->setGeometry(px(look.chart));
    lbl_XAxis = new QLabel("X Axis Label", this);
    lbl_XAxis->setAlignment(Qt::AlignCenter);
    lbl_XAxis->setAutoFillBackground(true);
    lbl_XAxis->setStyleSheet(colourStyle(look.colour));
    QFont font = lbl_XAxis->font();
    font.setPointSizeF(9.75);
    lbl_XAxis->setFont(font);
    lbl_XAxis->setGeometry(twipsRect(3960, look.labelTop, 2100, 255));
}

void Form_Chart::connectControls() {
    // activated comes only from the user's choice, so initChart's setCurrentIndex does not clear
    // the chart through cmbDataDisplayed_Click.
    connect(cmbDataDisplayed, &QComboBox::activated, this, [this] { cmbDataDisplayed_Click(); });
    connect(btnSave, &QPushButton::clicked, this, &Form_Chart::btnSave_Click);
    // The number boxes are judged through eventFilter, on Enter and on leaving them.
    for (QLineEdit* box : {txtNumPoints, txtSampleRate, txtMin, txtMax, txtVerticalMargin})
        box->installEventFilter(this);
}

bool Form_Chart::eventFilter(QObject* watched, QEvent* event) {
    const bool enter =
        event->type() == QEvent::KeyRelease && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    const bool leaving = event->type() == QEvent::FocusOut;
    // Other events pass straight on; Enter and leaving reach the box's judge and are then passed
    // on too, never swallowed.
    if (!enter && !leaving) return QWidget::eventFilter(watched, event);
    if (watched == txtNumPoints) txtNumPoints_Judge(enter);
    if (watched == txtSampleRate) txtSampleRate_Judge();
    // Min is judged on Enter only, not on leaving; the points and margin judges learn which of the
    // two it was.
    if (watched == txtMin && enter) txtMin_Judge();
    if (watched == txtMax) txtMax_Judge();
    if (watched == txtVerticalMargin) txtVerticalMargin_Judge(enter);
    return QWidget::eventFilter(watched, event);
}

// This window's settings live in the shared state by index; the strip chart's own settings in
// MainChartSettings change only on save.
ChartSettings& Form_Chart::working() { return MainCharts::state().ChartWindowSettings[ChartIndex]; }

void Form_Chart::Form_Load() {
    setWindowTitle(Globals::WindowCaption(ChartWindowLayout::lookOf(ChartIndex).caption));
    initChart();
    WindowFlags& flags = Globals::flags();
    flags.ChartWindowOpen[ChartIndex] = true;
    // The first point is due at once.
    MainCharts::state().ChartWindowNextUpdate[ChartIndex] = main_.now();
    // Only this window's own flag: no update of this window can be running
    // yet, while the other window's may be.
    flags.ChartWindowIdle[ChartIndex] = true;
}

void Form_Chart::initChart() {
    const int i = ChartIndex;
    const ChartSettings& m = MainCharts::state().MainChartSettings[i];
    ChartSettings& c = working();
    c.PointCount = m.PointCount;
    txtNumPoints->setText(QString::number(m.PointCount));
    // The sample rate box shows the working period, which initChart leaves as it was; the span
    // below uses the strip chart's period.
    txtSampleRate->setText(NumberFormat::format(c.PeriodSeconds, u"0.0"));
    c.PlotQuantity = m.PlotQuantity;
    // No item is selected (index -1) when the quantity has no title.
    cmbDataDisplayed->setCurrentIndex(StripChart::titleFor(m.PlotQuantity).isEmpty() ? -1 : m.PlotQuantity);
    c.MarginPercent = m.MarginPercent;
    txtVerticalMargin->setText(NumberFormat::format(c.MarginPercent, u"0.0"));
    c.ScaleMode = m.ScaleMode;
    for (int mode = 0; mode < int(Option1.size()); ++mode) {
        // Exclusivity is off while checking, so exactly the mode's button ends up checked, or none
        // for a mode outside the three.
        Option1[mode]->setAutoExclusive(false);
        Option1[mode]->setChecked(mode == m.ScaleMode);
        Option1[mode]->setAutoExclusive(true);
    }
    enableScaleBoxes();
    c.ManualMin = m.ManualMin;
    c.ManualMax = m.ManualMax;
    txtMin->setText(NumberFormat::format(c.ManualMin, u"0.0000"));
    txtMax->setText(NumberFormat::format(c.ManualMax, u"0.0000"));

    // 300 points at 0.5 s give a span of 150, shown as "TIME ( 150.0 secs )" here and on the main
    // window.
    const double span = m.PointCount * m.PeriodSeconds;
    const QString spanText =
        QStringLiteral("TIME ( ") + NumberFormat::format(span, u"0.0") + QStringLiteral(" secs )");
    main_.lblXaxis[i]->setText(spanText);
    lbl_XAxis->setText(spanText);

    StripChart::empty(*chartSetup);
    chartSetup->setYAxisAutoScale(false);
    chartSetup->setXAxisTitle(QStringLiteral("TIME ( ") + NumberFormat::format(span, u"#.0") +
                              QStringLiteral(" secs )"));
    chartSetup->setXAxisTitleVisible(true);
    const QString title = StripChart::titleFor(c.PlotQuantity);
    if (!title.isEmpty()) chartSetup->setTitleText(title);

    // copyRows leaves chartSetup on its last row, so the first update can roll when the counts
    // match; Percent mode centres on row 1, the oldest point.
    ChartSeries::copyRows(*main_.chartMain[i], *chartSetup);
    if (c.ScaleMode == ScalePercent)
        MainCharts::state().ChartWindowCentre[i] = ChartSeries::rowValue(*chartSetup, 1);
}

void Form_Chart::enableScaleBoxes() {
    const int mode = working().ScaleMode;
    txtMin->setEnabled(mode == ScaleManual);
    txtMax->setEnabled(mode == ScaleManual);
    txtVerticalMargin->setEnabled(mode == ScalePercent);
}

void Form_Chart::UpdateChart() {
    if (closed_ || !isVisible()) return;
    const int registerNumber = StripChart::registerFor(working().PlotQuantity);
    // A quantity with no register draws nothing and leaves the depth untouched.
    if (registerNumber < 0) return;
    // The depth brackets the read, so a close during it only hides the window and Form_Unload
    // waits for the read to return.
    ++updateDepth_;
    const double value = Timer_wait::ReadRegisterValue(registerNumber);
    --updateDepth_;
    // The window may have been closed while the read waited for the meter.
    if (closed_ || !isVisible() || !ChartSeries::isDrawable(value)) return;

    ChartSettings& c = working();
    // The rows are saved before the point goes in, so they can be put back when the range cannot
    // be shown.
    const ChartControl::Rows before = chartSetup->rows();
    ChartSeries::Bounds bounds;
    ChartSeries::addPoint(*chartSetup, c.PointCount, value, bounds);
    const ChartSeries::Range range =
        ChartSeries::rangeFor(c, MainCharts::state().ChartWindowCentre[ChartIndex], bounds);
    // A value near the largest number would leave the axis unlabelled: skipped like a failed read.
    if (!ChartControl::canShowYRange(range.lower, range.upper)) {
        chartSetup->restoreRows(before);
        return;
    }
    // The working count takes the chart's row count, narrowed to the 16-bit field.
    c.PointCount = static_cast<int16_t>(chartSetup->rowCount());
    ChartSeries::applyRange(*chartSetup, range);
}

void Form_Chart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Form_Chart::Form_Resize() {
    using namespace ChartWindowLayout;
    // The resize rules measure the outer window, so the inside size in twips gets the frame
    // allowance added: 672 by 382 pixels gives 10234 by 6330 twips.
    const QSize outer(twips(width()) + FrameAllowance.width(), twips(height()) + FrameAllowance.height());
    const Resized r = resized(lookOf(ChartIndex), outer);
    Frame1->move(px(r.frameLeft), Frame1->y());
    lbl_XAxis->move(px(r.label.x()), px(r.label.y()));
    chartSetup->setGeometry(px(r.chart));
}

void Form_Chart::closeEvent(QCloseEvent* event) {
    event->accept();
    // A second close after Form_Unload does nothing more.
    if (closed_) return;
    Form_Unload();
}

void Form_Chart::Form_Unload() {
    // closed_ is set first, so a resumed UpdateChart and ChartWindows::window treat the window as
    // gone.
    closed_ = true;
    Globals::flags().ChartWindowOpen[ChartIndex] = false;
    hide();
    if (updateRunning()) {
        tmrShutDown.start();
        return;
    }
    // With no update in progress, the window is deleted once control is back in the event loop.
    deleteLater();
}

bool Form_Chart::updateRunning() const {
    // Either this window's own read on the stack or a cleared shared idle flag counts as an update
    // in progress.
    return updateDepth_ > 0 || !Globals::flags().ChartWindowIdle[ChartIndex];
}

void Form_Chart::tmrShutDown_Timer() {
    if (updateRunning()) return;
    tmrShutDown.stop();
    deleteLater();
}
