#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

class Form_main;

// The meter's simulation mode: the simulated flow and temperature, which of
// them are simulated, and Start/Halt. Its exchanges with the meter are the
// raw send and wait, beside the polling loop, which the main window stops
// while this window loads.
class Form_simulation : public QWidget {
    Q_OBJECT
  public:
    explicit Form_simulation(Form_main& mainWindow, QWidget* parent = nullptr);
    ~Form_simulation() override;

    void Form_Load();
    void Command_start_Click();
    void txtFlow_Click();
    void txtTemperature_Click();
    void txtCSV_Click();
    void Check_flow_sim_Click();
    void Check_csv_sim_Click();
    void Command_exit_Click();

    // True from the start of the close: the window then only waits to be torn down.
    bool closed() const { return closed_; }

    static inline const QString StartText = QStringLiteral("&Start Simulation");
    static inline const QString HaltText = QStringLiteral("&Halt Simulation");

    QGroupBox* Frame_flow = nullptr;
    QLineEdit* txtFlow = nullptr;
    QGroupBox* Frame_temperature = nullptr;
    QLineEdit* txtTemperature = nullptr;
    QGroupBox* Frame_csv = nullptr;  // never shown
    QLineEdit* txtCSV = nullptr;
    QCheckBox* Check_flow_sim = nullptr;
    QCheckBox* Check_temp_sim = nullptr;
    QCheckBox* Check_csv_sim = nullptr;  // never shown
    QPushButton* Command_start = nullptr;
    QPushButton* Command_exit = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct ValueEditor;
    class HandlerScope;

    void buildControls();
    void Form_Unload();
    void rawExchange(const QString& command);
    void readInto(QLineEdit* box, const QString& command);
    void editValue(const ValueEditor& editor);
    void enableChecks(bool enabled);

    Form_main& main_;
    QString replyText_;  // the window's reply buffer, shared by its raw reads
    bool closed_ = false;
    int handlersRunning_ = 0;
};
