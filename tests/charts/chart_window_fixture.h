#pragma once

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTest>
#include <memory>
#include <vector>

#include "charts/chart_windows.h"
#include "charts/form_chart.h"
#include "platform/chart_control.h"
#include "tests/main_window/main_window_fixture.h"

// The main window against the emulated meter with both chart windows opened
// by its "Charts" button.
class ChartWindowTest : public MainWindowTest {
  protected:
    void TearDown() override {
        charts.reset();
        MainWindowTest::TearDown();
    }

    // Loads the main window, takes `stripSamples` strip-chart samples, then clicks "Charts".
    void open(int stripSamples = 0) {
        load();
        for (int n = 0; n < stripSamples; ++n) tick(2.1);
        charts = std::make_unique<ChartWindows>(*form);
        charts->install();
        form->Command_chart->click();
        meter.clearRequests();
    }

    Form_Chart& chart(int i) { return *charts->window(i); }
    ChartSettings& working(int i) { return MainCharts::state().ChartWindowSettings[i]; }
    ChartSettings& inForce(int i) { return MainCharts::state().MainChartSettings[i]; }

    static std::vector<double> rows(ChartControl& c) {
        std::vector<double> values;
        const int current = c.row();
        for (int row = 1; row <= c.rowCount(); ++row) {
            c.setRow(row);
            values.push_back(c.data().toDouble());
        }
        c.setRow(current);
        return values;
    }

    // Types into a box and releases Enter there, or lets the box lose the focus.
    static void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        QTest::keyRelease(box, Qt::Key_Return);
    }
    static void leave(QLineEdit* box, const QString& text) {
        box->setText(text);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
    }

    std::unique_ptr<ChartWindows> charts;
};
