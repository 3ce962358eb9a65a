#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <string>

#include "charts/chart_window_layout.h"
#include "main_window/chart_settings.h"
#include "platform/settings_store.h"
#include "tests/charts/chart_window_fixture.h"
#include "tests/support/layout_checks.h"

// Both chart windows with the longest texts that their setup takes. With
// KD7M_SCREENSHOT_DIR set to a folder, the screen with both windows above the
// main window is written there (the picture in docs/), on the screen that
// QT_QPA_PLATFORM=offscreen:configfile=tests/charts/screen-1920x1080.json gives.
namespace {

class ChartLayoutTest : public ChartWindowTest {
  protected:
    static QString shown(QString text) { return text.replace('.', QLocale().decimalPoint()); }
};

}  // namespace

TEST_F(ChartLayoutTest, BothWindowsShowTheirLongestSetupTextsWhole) {
    open(3);
    for (int i = 0; i < 2; ++i) {
        Form_Chart& window = chart(i);
        // At its design width: the Charts button gives it half a screen, which
        // a small screen makes narrower than the setup frame.
        window.setFixedWidth(ChartWindowLayout::px(ChartWindowLayout::ClientSize.width()));
        // The resize rules put the axis label over the chart's lower edge.
        LayoutChecks::expectControlsApart(window.Frame1);
        LayoutChecks::expectTextsFit(&window);
        // The most points at the longest period give the longest span.
        enter(window.txtNumPoints, "1000");
        enter(window.txtSampleRate, "10");
        enter(window.txtVerticalMargin, "100");
        ASSERT_EQ(window.lbl_XAxis->text(), "TIME ( " + shown("10000.0") + " secs )");
        window.Option1[ScaleManual]->click();
        LayoutChecks::expectTextsFit(&window);
        for (QLineEdit* bound : {window.txtMin, window.txtMax})
            LayoutChecks::expectValuesFit(bound, {shown("-1000000.0000"), shown("1000000.0000")});
    }
}

TEST_F(ChartLayoutTest, Screenshot) {
    const QString folder = qEnvironmentVariable("KD7M_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KD7M_SCREENSHOT_DIR is not set";
    using namespace ChartSettingsKeys;
    for (int i = 0; i < 2; ++i) {
        SettingsStore::set(Section, forChart(NumPoints, i), "80");
        SettingsStore::set(Section, forChart(ChartSampleTime, i), "0.5");
        SettingsStore::set(Section, forChart(DataType, i), i == 0 ? "0" : "2");
    }
    // Flow and temperature swing as a meter's do; the main window starts
    // away from the corner, where the Charts button moves it.
    int sample = 0;
    const auto next = [&] {
        const double phase = ++sample / 6.0;
        meter.setValue("R 0", std::to_string(125.43 + 6.5 * std::sin(phase) + 1.5 * std::sin(phase * 2.7)));
        meter.setValue("R 12", std::to_string(71.62 + 0.8 * std::sin(phase) + 0.2 * std::sin(phase * 2.7)));
        tick(0.5);
    };
    load();
    form->show();
    form->move(300, 200);
    for (int n = 0; n < 80; ++n) next();
    charts = std::make_unique<ChartWindows>(*form);
    charts->install();
    form->Command_chart->click();
    for (int n = 0; n < 80; ++n) next();
    QImage screen(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    screen.fill(QColor(86, 96, 107));
    QPainter painter(&screen);
    for (QWidget* window : std::initializer_list<QWidget*>{form.get(), &chart(0), &chart(1)})
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    painter.end();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(screen.save(QDir(folder).filePath("chart-windows.png")));
}
