#pragma once

#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>

class Form_main;
struct VerificationVerdict;

// The verification window: starts the meter's in-place calibration
// verification, follows it to its end, judges PASS, WARNING or FAIL and
// appends the record to the verification log. It also chooses the log file,
// sets the meter's output during a verification and opens the log viewer and
// the certificate.
//
// A run is in progress exactly while Exit is disabled. The window is never
// destroyed while one of its handlers waits for the meter: Exit hides it and
// the last handler to return deletes it.
class Form_Zero_check : public QWidget {
    Q_OBJECT
  public:
    // Bounds that a real verification never reaches; they end a run whose
    // meter stopped answering or never finishes.
    struct RunBounds {
        int pollsWithoutCount = 20;  // polls in a row that brought no count
        int polls = 14400;           // about two hours
    };

    explicit Form_Zero_check(Form_main* mainWindow = nullptr);

    // The main window's Verimo button, once the access gate admits: shows the
    // window modeless, loaded afresh unless it is open already.
    static Form_Zero_check* showWindow(Form_main* mainWindow);

    void Form_Load();
    // Starts a run or, during one, aborts it.
    void Zero_Check_Verify();
    void Combo_flow_option_Click();
    void Command_filename_Click();
    void Text_log_filename_Change();
    void Command_exit_Click();
    void Command_log_Click();
    void Command_certificate_Click();

    bool runInProgress() const { return !Command_exit->isEnabled(); }
    // True while a run's poll is on the stack, also after its abort.
    bool polling() const { return polling_; }

    RunBounds bounds;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    QLineEdit* Text_performed_by = nullptr;
    QLineEdit* Text_meter_tag = nullptr;
    QLineEdit* Text_comments = nullptr;
    QPushButton* Command_verify = nullptr;
    QLabel* Label_result = nullptr;
    QComboBox* Combo_flow_option = nullptr;
    QPushButton* Command_filename = nullptr;
    QLineEdit* Text_log_filename = nullptr;
    QPushButton* Command_log = nullptr;
    QPushButton* Command_certificate = nullptr;
    QPushButton* Command_exit = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct RunValues;
    class HandlerScope;

    void buildControls();
    void connectControls();
    void runVerification();
    bool pollUntilDone(RunValues& run);
    void readStatus(RunValues& run);
    void readDifference(RunValues& run);
    void writeRecord(const RunValues& run, const VerificationVerdict& verdict, const QString& logPath);
    void setIdleButtonsEnabled(bool enabled);
    void unload();

    QPointer<Form_main> main_;
    int handlersRunning_ = 0;
    bool unloadRequested_ = false;
    bool polling_ = false;
    bool abortSent_ = false;  // the run in progress was aborted: it records no result
};
