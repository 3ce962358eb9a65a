#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>

#include "configuration/click_box.h"
#include "link/gas_table.h"
#include "link/meter_units.h"

// The configuration window: every setting of the meter is read and changed
// here. It loads when it is first shown, fills itself from the meter at its
// first activation, keeps the live values, alarms and password level fresh
// on a 750 ms page timer, and unloads itself once that timer is idle after a
// close was asked for.
class form_unit_select1 : public QWidget {
    Q_OBJECT
  public:
    static constexpr int AlarmLineCount = 6;
    static constexpr int GasBoxCount = KD7M::GasTableRowCount + 1;  // box 0 is a hidden spare

    explicit form_unit_select1(QWidget* parent = nullptr);
    ~form_unit_select1() override;

    // Life cycle.
    void Form_Load();
    void Form_Activate();
    // The close box and the Exit button: the window unloads once its page timer is idle.
    void requestShutdown();
    bool shutdownRequested() const { return ShutdownRequested; }
    bool firstActivationPending() const { return FirstActivationPending; }
    // True while any handler of this window waits on the stack.
    bool handlerRunning() const { return activeHandlers_ > 0; }
    // True once the window has unloaded itself; it is deleted when idle.
    bool isUnloaded() const { return unloaded_; }

    // Screen refresh and its parts.
    void UpdateCfgScreen();
    void UpdateFreqValues();
    void updateProcessVariables();
    void updateAlarms();
    void UpdatePasswordLevel();
    void GetHardware();
    void Timer_page_update_Timer();
    void tmrShutDown_Timer();

    // Gas table, gas list and gas-mix frame.
    void UpdateGasCombobox();
    QString GetCurrentGasName();
    void VersionControlList(qint16 minimumVersion);
    void GreyOutUnsupportedGases(qint16 minimumVersion);
    void DisableGasEntry(int row);
    QString ReturnGasPercent(const QString& reg);
    void UpdateGasFrame(const QString& gasName);
    void txtGas_Validate(int index);
    void txtGas_Click(int index);
    void txtGas_KeyPress(int index, int key);
    void Frame_gas_select_Click();

    // Option selectors: the user's choice of an entry.
    void Combo_flo_unit_Click();
    void Combo_temp_unit_Click();
    void Combo_press_unit_Click();
    void Combo_420_data_select_Click();
    void Combo_420_ch2_data_select_Click();
    void Combo_namur_Click();
    void Combo_ch2_namur_Click();
    void cmbOutputSelect_Click();
    void Combo_input_select_Click();
    void cmbFrequencyOutput_Click();
    void Combo_fc10_Click();
    void Combo_gas_select_Click();

    // Setting editors: a click on the box asks for its new value.
    void Text_20maFlo_Click();
    void Text_4maFlo_Click();
    void Text_ch2_20ma_Click();
    void Text_ch2_4ma_Click();
    void Text_cutoff_Click();
    void Text_filter_Click();
    void Text_hiflolmt_Click();
    void Text_hitmplmt_Click();
    void Text_kfact_Click();
    void Text_loflolmt_Click();
    void Text_lotmplmt_Click();
    void Text_maxflo_Click();
    void Text_maxfreq_Click();
    void Text_pressure_Click();
    void Text_pipe_id_Click();
    void Text_pswd_Click();
    void Text_pu_Click();
    void Text_ref_temp_Click();
    void Text_serial_nb_Click();
    void Text_up_Click();

    // One row of the setting editors' table.
    struct EditorRow;

    // The configuration file and the wait label that its recall flashes.
    void Command_save_cfg_Click();
    void Command_recall_cfg_Click();
    void EnableWaitFlashMessage(qint32 onMs, qint32 offMs);
    void DisableWaitFlashMessage();
    void timer_msg_flash_Timer();

    // The action buttons, the dialog buttons and Exit.
    void Command_reset_total_Click();
    void Command_Set_Database_CRC_Click();
    void Command_clear_24hrs_total_Click();
    void Command_24_hrs_Click();
    void Command_display_Click();
    void Command_kfactor_table_Click();
    void Command_rs485_Click();
    void Command_set_rtc_Click();
    void Command_exit_Click();
    // Prints the window's image.
    void Command_print_Click();

    // Controls, named as the window's design names them.
    QGroupBox* frmUnitSelect = nullptr;
    QComboBox* Combo_flo_unit = nullptr;
    QComboBox* Combo_temp_unit = nullptr;
    QComboBox* Combo_press_unit = nullptr;

    QGroupBox* frmProcessVariables = nullptr;
    QLineEdit* Text_flo_eng = nullptr;
    QLineEdit* Text_total = nullptr;
    QLineEdit* Text_vel = nullptr;
    QLineEdit* Text_temp = nullptr;
    QLineEdit* Text_csv = nullptr;
    QLineEdit* Text_elapsed = nullptr;
    QLineEdit* Text_GHV = nullptr;
    QLineEdit* Text_density = nullptr;

    QGroupBox* Frame5 = nullptr;
    ClickBox* Text_pipe_id = nullptr;
    ClickBox* Text_cutoff = nullptr;
    ClickBox* Text_filter = nullptr;
    QLabel* Label_kfact = nullptr;
    ClickBox* Text_kfact = nullptr;

    QLabel* lblFirmware = nullptr;
    QLineEdit* txtFirmware = nullptr;
    ClickBox* Text_pswd = nullptr;
    QLabel* lblPasswordLevel = nullptr;
    QLineEdit* Text_alarm = nullptr;
    ClickBox* Text_ref_temp = nullptr;
    ClickBox* Text_pressure = nullptr;

    QGroupBox* Frame11 = nullptr;
    std::array<QLabel*, AlarmLineCount> lblAlarms{};

    QGroupBox* frmMeterInfo = nullptr;
    ClickBox* Text_serial_nb = nullptr;
    QLineEdit* Text_mb_sn = nullptr;
    QLineEdit* Text_bb_sn = nullptr;
    QLineEdit* Text_sns_sn = nullptr;

    QGroupBox* Frame9 = nullptr;
    ClickBox* Text_hiflolmt = nullptr;
    ClickBox* Text_loflolmt = nullptr;
    ClickBox* Text_hitmplmt = nullptr;
    ClickBox* Text_lotmplmt = nullptr;

    QGroupBox* Frame_420Ch1 = nullptr;
    QComboBox* Combo_420_data_select = nullptr;
    ClickBox* Text_20maFlo = nullptr;
    ClickBox* Text_4maFlo = nullptr;
    QComboBox* Combo_namur = nullptr;

    QGroupBox* Frame2 = nullptr;
    QComboBox* Combo_420_ch2_data_select = nullptr;
    ClickBox* Text_ch2_20ma = nullptr;
    ClickBox* Text_ch2_4ma = nullptr;
    QComboBox* Combo_ch2_namur = nullptr;

    QGroupBox* Frame_dig_out_select = nullptr;
    QComboBox* cmbOutputSelect = nullptr;
    QGroupBox* Frame_ctc_input_select = nullptr;
    QComboBox* Combo_input_select = nullptr;

    QGroupBox* Frame_feq_settings = nullptr;
    QComboBox* cmbFrequencyOutput = nullptr;
    ClickBox* Text_maxfreq = nullptr;
    ClickBox* Text_maxflo = nullptr;
    ClickBox* Text_pu = nullptr;
    ClickBox* Text_up = nullptr;

    QGroupBox* Frame_gas_select = nullptr;
    QComboBox* Combo_gas_select = nullptr;
    std::array<QLabel*, GasBoxCount> lblGas{};
    std::array<QLineEdit*, GasBoxCount> txtGas{};

    QPushButton* Command_kfactor_table = nullptr;
    QPushButton* Command_24_hrs = nullptr;
    QPushButton* Command_set_rtc = nullptr;
    QLabel* lbl_wait_msg = nullptr;
    QLabel* lblParmProgress = nullptr;
    QPushButton* Command_Set_Database_CRC = nullptr;
    QPushButton* Command_reset_total = nullptr;
    QPushButton* Command_display = nullptr;
    QPushButton* Command_rs485 = nullptr;
    QPushButton* Command_exit = nullptr;

    // Never shown.
    QPushButton* Command_print = nullptr;
    QPushButton* Command_clear_24hrs_total = nullptr;
    QGroupBox* Frame_korvo = nullptr;
    std::array<QLineEdit*, 3> txtKorvo{};
    QComboBox* Combo_fc10 = nullptr;
    QGroupBox* frmLevel2Password = nullptr;
    QPushButton* Command_save_cfg = nullptr;
    QPushButton* Command_recall_cfg = nullptr;

    QTimer Timer_page_update;
    QTimer tmrShutDown;
    QTimer timer_msg_flash;

    // The register list of the configuration file, set at the first activation.
    QString ConfigRegisterList;
    // Shown and hidden intervals of the flashing wait label.
    int FlashOnMs = 1000;
    int FlashOffMs = 1000;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Counts a handler of this window while it runs, so that the window is
    // never unloaded under it.
    class HandlerScope {
      public:
        explicit HandlerScope(form_unit_select1& window) : window_(window) { ++window_.activeHandlers_; }
        ~HandlerScope() { --window_.activeHandlers_; }
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

      private:
        form_unit_select1& window_;
    };

    void buildControls();
    void buildUnitAndProcessFrames();
    void buildSettingsAndFreeControls();
    void buildAlarmAndInfoFrames();
    void buildChannelFrames();
    void buildOutputFrames();
    void buildGasFrame();
    void buildButtons();
    void buildHiddenControls();
    void connectHandlers();
    void connectSelectors();
    void connectEditors();
    void connectButtons();
    void fillUnitSelectors();
    void firstActivation();
    void unload();

    // Screen refresh helpers.
    void showEntry(QComboBox* selector, double value);
    void applyOptionBits(int bits);
    void refreshLimitsAndChannels();
    void refreshSelectorsAndInfo();

    // Selector helpers.
    bool choiceIgnored() const;
    void writeChoice(const QString& requestStart, int value);
    void changeUnit(const QString& requestStart, int value, QComboBox* shown, int CurrentUnits::*shownIndex);
    void applyPulseMode(int entry);

    // Gas helpers.
    void setGasRowColours(int row, bool enabled);
    void setMixCaption(double sum);
    void checkGasBox(int index, bool writeAllowed);
    double gasBoxNumber(int index) const;
    void moveFocusQuietly(QWidget* target);

    // Configuration file helpers.
    bool saveRegisters(const QString& path);
    bool recallLine(const QString& line);
    void sendAction(int code);

    // Setting editor helpers.
    void runEditor(const EditorRow& row);
    void runChannel2Editor(ClickBox* box, const QString& prompt, int reg);

    bool FirstActivationPending = true;
    bool ShutdownRequested = false;
    bool PageUpdateBusy = false;
    qint32 AlarmWord = 0;
    qint32 OptionBits = 0;
    int channel1Kind_ = 0;
    int channel2Kind_ = 0;
    QString gasShown_;  // the gas name read at loading or chosen since

    bool fileWorkRunning_ = false;  // a save or a recall
    bool quietFocusMove_ = false;
    bool firstActivationRunning_ = false;
    bool shownOnce_ = false;
    bool unloaded_ = false;
    int activeHandlers_ = 0;
};

// The gas box last entered by a click and its number then: they outlive the
// window, into its next opening during the same run.
struct LastGasEntry {
    qint16 LastGasBox = 0;
    double LastGasValue = 0;
};
LastGasEntry& lastGasEntry();
