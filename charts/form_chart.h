#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <array>

#include "main_window/chart_settings.h"

class ChartControl;
class Form_main;

// A trend chart window: one big chart of one quantity over a sliding window of
// points, with a setup frame above it. Chart 1 (index 0) belongs to the main
// window's strip chart 0, Chart 2 (index 1) to strip chart 1; each starts from
// its strip chart's settings and points and can save its own back.
//
// The window never reads the meter on its own: the main window's polling loop
// calls UpdateChart when a point is due. A close that comes while that update
// waits for the meter hides the window at once and tears it down only once the
// update has returned; the resumed update then draws nothing.
class Form_Chart : public QWidget {
    Q_OBJECT
  public:
    Form_Chart(int chartIndex, Form_main& mainWindow, QWidget* parent = nullptr);
    ~Form_Chart() override;

    void Form_Load();
    void initChart();
    void UpdateChart();

    // The setup inputs and the save.
    void cmbDataDisplayed_Click();
    void Option1_Click(int index);
    void txtNumPoints_Judge(bool onEnter);
    void txtSampleRate_Judge();
    void txtMin_Judge();
    void txtMax_Judge();
    void txtVerticalMargin_Judge(bool onEnter);
    void btnSave_Click();

    // True from the start of the close: the window then only waits to be torn down.
    bool closed() const { return closed_; }

    const int ChartIndex;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtNumPoints = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtSampleRate = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbDataDisplayed = nullptr;
    std::array<QRadioButton*, 3> Option1{};  // by ChartScaleMode
    QLabel* Label4 = nullptr;
    QLineEdit* txtMin = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtMax = nullptr;
    QLineEdit* txtVerticalMargin = nullptr;
    QPushButton* btnSave = nullptr;
    ChartControl* chartSetup = nullptr;
    QLabel* lbl_XAxis = nullptr;
    QTimer tmrShutDown;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void Form_Resize();
    void Form_Unload();
    void tmrShutDown_Timer();
    bool updateRunning() const;
    void SaveChartSettings();
    void showSpan();
    void enableScaleBoxes();
    ChartSettings& working();

    Form_main& main_;
    bool closed_ = false;
    int updateDepth_ = 0;  // this window's own updates on the call stack
};
