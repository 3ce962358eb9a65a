#pragma once

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/serial_port.h"

class ChartControl;
class Form_com_select;

// The program's start-up window: it owns the meter's port and the link's
// timers for the whole run, polls the meter for its read-outs, alarms and
// strip charts, and offers the buttons that open the other windows.
class Form_main : public QWidget {
    Q_OBJECT
  public:
    // What the buttons open. A button whose window is not installed does nothing.
    struct WindowOpeners {
        std::function<void()> configuration;  // after the access gate
        std::function<void()> chartWindows;
        std::function<void()> dataLogger;    // after the access gate
        std::function<void()> verification;  // after the access gate
        std::function<void()> simulation;    // shown by the polling loop on request
        std::function<void()> hxlLog;
        std::function<void()> eventLog;
        std::function<void()> configLog;
        std::function<void()> tot24Log;
        std::function<void()> certificate;
    };

    static constexpr int ChartCount = 2;

    explicit Form_main(QWidget* parent = nullptr);
    ~Form_main() override;

    // The port dialog, then the start-up reads, the strip charts, the tables and the polling timer.
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    Form_com_select& comSelect();

    void initMainCharts(int chartIndex, int defaultQuantity);
    void initUpdateRates();
    void UpdateMainChart(int chartIndex);
    void UpdateMainAlarms();
    bool EnterAndCheckPassword();

    void tmrCharts_Timer();
    void Command_exit_Click();
    void Command_reset_total_Click(int index = 4);

    WindowOpeners openers;
    // The chart window i's update, called by the polling loop while that window is open
    // (WindowFlags::ChartWindowOpen[i]).
    std::array<std::function<void()>, ChartCount> chartWindowUpdate;
    // The present date and time (tests set their own clock).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    SerialPort MSComm1;
    QTimer Timer1;      // reply time-out
    QTimer Timer_wait;  // delay timer of every pause
    QTimer tmrCharts;   // the polling loop
    QLineEdit* Text_comm_error = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text_please_wait = nullptr;

    QGroupBox* Frame_flow = nullptr;
    QLineEdit* txtFlow = nullptr;
    QGroupBox* Frame_temperature = nullptr;
    QLineEdit* txtTemperature = nullptr;
    QGroupBox* Frame_total = nullptr;
    QLineEdit* txtTotal = nullptr;
    QGroupBox* Frame_elapsed_time = nullptr;
    QLineEdit* txtElapsedTime = nullptr;
    QGroupBox* Frame_alarms = nullptr;
    std::array<QLabel*, 4> lblAlarms{};
    std::array<ChartControl*, ChartCount> chartMain{};
    std::array<QLabel*, ChartCount> lblXaxis{};

    QPushButton* Command_chart = nullptr;
    QPushButton* Command_cfg = nullptr;
    QPushButton* Command_log = nullptr;
    QPushButton* Command_sim = nullptr;
    QGroupBox* Frame_calibration = nullptr;
    QPushButton* Command_zero_check = nullptr;
    QPushButton* Command_exit = nullptr;
    QPushButton* Command_reset_total = nullptr;
    QGroupBox* Frame_view_log = nullptr;
    QPushButton* Command_hxl_log = nullptr;
    QPushButton* Command_event_log = nullptr;
    QPushButton* Command_config_log = nullptr;
    QPushButton* Command_tot24_log = nullptr;
    QPushButton* Command_validation_log = nullptr;
    QPushButton* Command_print_log = nullptr;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    QWidget* buildReadouts();
    QWidget* buildCharts();
    QWidget* buildButtons();
    void connectButtons();
    void runPortDialog();
    void startupReads();
    void updateReadouts();
    void updateStripCharts(const QDateTime& time);
    void updateChartWindows(const QDateTime& time);
    void serveSimulationRequest();
    void catchUpDueTimes(const QDateTime& time);
    void guarded(const std::function<void()>& open);

    Form_com_select* comSelect_ = nullptr;
    int ticksRunning_ = 0;
    int tickLoopLevel_ = -1;  // the event-loop depth of the innermost running tick
    bool heldOff_ = false;    // ticks were skipped or polling was off since the last tick that ran
    bool shownOnce_ = false;
};
