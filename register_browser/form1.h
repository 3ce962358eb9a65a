#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/flex_grid.h"
#include "platform/serial_port.h"
#include "register_browser/browser_tables.h"

// The register browser: a service window whose left grid scans 21 values and
// whose right grid lists the meter's registers, reads them all on demand and
// writes the one whose value cell is clicked. At start-up it is created
// without being shown: the port search runs on its serial-port control.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(QWidget* parent = nullptr);

    SerialPort MSComm1;

    // The one browser of the run, created on first use and destroyed when the
    // run ends (the application's aboutToQuit), before the application object.
    static Form1& instance();
    static void destroyInstance();

    // True while the whole register list is read.
    static bool& RegisterListBusy();

    void Form_Load();
    void Timer3_Timer();
    void Command1_Click();
    void Command_display_Click();
    void MSFlexGrid2_Click();
    void Command_change_Click();
    void Timer2_Timer();
    void Command_print_log_Click();
    void Command3_Click();

    const BrowserTables& tables() const { return tables_; }
    bool scanEnabled() const { return Timer3.isActive(); }

    QGroupBox* Frame1 = nullptr;
    FlexGrid* MSFlexGrid1 = nullptr;  // the scan grid
    FlexGrid* MSFlexGrid2 = nullptr;  // the register grid
    QPushButton* Command1 = nullptr;
    QPushButton* Command_display = nullptr;
    QPushButton* Command_print_log = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command_change = nullptr;
    QTimer Timer3;  // the scan
    QTimer Timer2;  // the settling delay

  private:
    void buildControls();
    void ReadAndShowRegister(int reg, int row);
    void settle(int milliseconds);
    void setScan(bool on);

    BrowserTables tables_;
    bool scanPassRunning_ = false;
};
