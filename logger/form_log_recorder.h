#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/flex_grid.h"

class Form_main;
class LogWorkbook;

// The data logger: live values of the chosen parameters in a grid refreshed
// every second, and a run that records them into a workbook at the chosen
// sample time, saving it every 30 seconds and at Stop.
class Form_log_recorder : public QWidget {
    Q_OBJECT
  public:
    explicit Form_log_recorder(Form_main& main, QWidget* parent = nullptr);
    ~Form_log_recorder() override;

    void Form_Load();

    void lstParms_Click();
    void Combo_hr_Click();
    void Combo_min_Click();
    void Combo_sec_Click();
    void Command_excel_file_select_Click();
    void btnDataLogEnable_Click();
    void Command_exit_Click();
    void tmrUpdateGrid_Timer();
    void tmrShutDown_Timer();
    void Timer_log_Timer();
    void Timer_save_to_file_Timer();

    // Ends a run at once as Stop does, without asking anything but what a failed save needs.
    void endRunNow();
    bool isUnloaded() const { return unloaded_; }

    QLineEdit* txtDataLogFilename = nullptr;
    QPushButton* Command_excel_file_select = nullptr;
    FlexGrid* MSFlexGrid1 = nullptr;
    QListWidget* lstParms = nullptr;
    QComboBox* Combo_hr = nullptr;
    QComboBox* Combo_min = nullptr;
    QComboBox* Combo_sec = nullptr;
    QPushButton* btnDataLogEnable = nullptr;
    QLabel* lblStatus = nullptr;
    QPlainTextEdit* Text_log = nullptr;
    QPushButton* Command_exit = nullptr;
    QTimer tmrUpdateGrid;
    QTimer tmrShutDown;
    QTimer Timer_log;
    QTimer Timer_save_to_file;

    bool LogFormLoading = false;
    bool StopRequested = false;
    // Stop was clicked while another handler waited: no row comes any more,
    // and the grid refresh ends after its current parameter, so that the
    // click's own handler, which ends the run, comes soon.
    bool RunStopRequested = false;
    bool GridRefreshBusy = false;
    int SampleSeconds = 0;
    int SampleCountdown = 0;
    bool WorkbookReady = false;
    bool SelectionChanged = false;
    int NextLogRow = 0;
    double ElapsedLogSeconds = 0;
    bool ForceSample = false;

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    class Waiting;

    void buildControls();
    void UpdateParameterGrid();
    void rebuildGrid();
    void fitGridWidth();
    void sampleTimeClicked();
    void showLoggingState(bool on);
    bool startChecks();
    bool probeFolder(const QString& folder);
    void startRun();
    void prepareWorkbook();
    void writeRow();
    void scrollLines();
    void closeRun();
    bool writeWorkbook(const QString& path);
    bool saveAtStop();
    void tellNotSavedSoon(const QString& path);
    void tellNotSaved();
    void sheetFull();
    void saveSampleTime();
    void unload();

    Form_main& main_;
    std::shared_ptr<LogWorkbook> workbook_;
    int waiting_ = 0;  // handlers on the stack that may wait
    bool saving_ = false;
    bool starting_ = false;
    bool closingRun_ = false;
    bool notSavedPending_ = false;  // a "was not saved." box is due or open
    QString notSavedPath_;
    bool unloaded_ = false;
};

namespace LogRecorder {

// Shows the data logger, creating it when none is open.
Form_log_recorder* showWindow(Form_main& main);
// The open data logger, or nullptr.
Form_log_recorder* openWindow();

}  // namespace LogRecorder
