/*
 * Builds and runs the meter's configuration window, placing every control with small helpers that
 * take twips positions. The constructor builds all controls, connects their handlers and gives the
 * three timers their intervals, without starting any of them. Form_Load fills the gas list and
 * hardware fields and starts the page timer, whose ticks do nothing until the first Show or
 * WindowActivate event has run firstActivation once. A close request starts tmrShutDown, which
 * polls until the page timer is stopped, no tick is running and no HandlerScope is counted, and
 * only then hides the window and schedules its deletion. The gas boxes and the gas frame are
 * routed through eventFilter to per-row handlers.
 */
#include "configuration/form_unit_select1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "configuration/config_file.h"
#include "configuration/edit_selector.h"
#include "configuration/reply_values.h"
#include "link/app_version_text.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "main_window/access_codes.h"
#include "platform/event_wait.h"
#include "platform/selector_wheel.h"
#include "platform/twips.h"

using Twips::place;

namespace {

// The window's fixed size, in the same twips units that every place() call below uses.
constexpr int WindowWidth = 15210;
constexpr int WindowHeight = 9960;
// The page timer's interval; a tick that is still waiting on the meter makes the next one drop out
// instead of stacking.
constexpr int PageUpdateMs = 750;
// How often tmrShutDown checks whether the window may unload after a close was asked for.
constexpr int ShutDownMs = 100;
// The height of every single-line label and box; the selectors from listSelector get 30 more.
constexpr int RowHeight = 285;

QLabel* label(const QString& text, QWidget* parent, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    place(l, left, top, width, RowHeight);
    return l;
}

// A read-only box: it only displays values that the code writes.
QLineEdit* box(QWidget* parent, int left, int top, int width, const QString& text = {}) {
    auto* b = new QLineEdit(text, parent);
    b->setReadOnly(true);
    place(b, left, top, width, RowHeight);
    return b;
}

ClickBox* clickBox(QWidget* parent, int left, int top, int width, const QString& text = {}) {
    auto* b = new ClickBox(parent);
    b->setText(text);
    place(b, left, top, width, RowHeight);
    return b;
}

QGroupBox* frame(const QString& caption, QWidget* parent, int left, int top, int width, int height) {
    auto* f = new QGroupBox(caption, parent);
    place(f, left, top, width, height);
    return f;
}

// Starts with index -1, so no entry looks chosen until the screen refresh picks one.
QComboBox* listSelector(QWidget* parent, int left, int top, int width, const QStringList& entries = {}) {
    auto* c = new QComboBox(parent);
    c->addItems(entries);
    c->setCurrentIndex(-1);
    SelectorWheel::chooseOnlyWithFocus(*c);
    place(c, left, top, width, RowHeight + 30);
    return c;
}

// Editable, so the selector can show text that is not one of its entries, such as "Data Select"
// before a refresh.
QComboBox* editSelector(QWidget* parent, int left, int top, int width, const QStringList& entries,
                        const QString& text = {}) {
    QComboBox* c = listSelector(parent, left, top, width, entries);
    EditSelector::makeEditable(*c);
    c->setEditText(text);
    return c;
}

QPushButton* button(const QString& caption, QWidget* parent, int left, int top, int width, int height) {
    auto* b = new QPushButton(caption, parent);
    place(b, left, top, width, height);
    return b;
}

// A labelled box in a column of rows 360 twips apart.
struct Rows {
    QWidget* parent;
    int labelLeft, boxLeft, labelWidth, boxWidth, firstTop;
    int spacing = 360;
    // With the default spacing and firstTop 300, row 3 is at 300 + 360 * 3 = 1380.
    int top(int row) const { return firstTop + spacing * row; }
    QLineEdit* add(int row, const QString& caption) const {
        label(caption, parent, labelLeft, top(row), labelWidth);
        return box(parent, boxLeft, top(row), boxWidth);
    }
    ClickBox* addClick(int row, const QString& caption) const {
        label(caption, parent, labelLeft, top(row), labelWidth);
        return clickBox(parent, boxLeft, top(row), boxWidth);
    }
};

}  // namespace

// A function-local static, created at the first call and shared by every instance of the window
// for the rest of the run.
LastGasEntry& lastGasEntry() {
    static LastGasEntry entry;
    return entry;
}

// Qt::Window makes it a top-level window even when it has a parent. The timers only get their
// intervals here; Form_Load starts the page timer and requestShutdown starts tmrShutDown.
form_unit_select1::form_unit_select1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Configure");
    Twips::fixSize(this, WindowWidth, WindowHeight);
    buildControls();
    connectHandlers();
    Timer_page_update.setInterval(PageUpdateMs);
    timer_msg_flash.setInterval(1000);
    connect(&timer_msg_flash, &QTimer::timeout, this, &form_unit_select1::timer_msg_flash_Timer);
    connect(&Timer_page_update, &QTimer::timeout, this, &form_unit_select1::Timer_page_update_Timer);
    connect(&tmrShutDown, &QTimer::timeout, this, &form_unit_select1::tmrShutDown_Timer);
}

form_unit_select1::~form_unit_select1() {
    Timer_page_update.stop();
    tmrShutDown.stop();
}

// Each builder assigns the member pointers that connectHandlers uses next in the constructor, so
// every builder must run before the handlers are connected.
void form_unit_select1::buildControls() {
    buildUnitAndProcessFrames();
    buildSettingsAndFreeControls();
    buildAlarmAndInfoFrames();
    buildChannelFrames();
    buildOutputFrames();
    buildGasFrame();
    buildButtons();
    buildHiddenControls();
}

void form_unit_select1::buildUnitAndProcessFrames() {
    frmUnitSelect = frame("Unit Select", this, 120, 120, 2640, 1560);
    label("Flow:", frmUnitSelect, 120, 300, 840);
    Combo_flo_unit = listSelector(frmUnitSelect, 960, 300, 1560);
    label("Temp:", frmUnitSelect, 120, 720, 840);
    Combo_temp_unit = listSelector(frmUnitSelect, 960, 720, 1560);
    label("Pressure:", frmUnitSelect, 120, 1140, 840);
    Combo_press_unit = listSelector(frmUnitSelect, 960, 1140, 1560);

    frmProcessVariables = frame("Process Variables", this, 2880, 120, 12210, 1560);
    // These two columns pass spacing 300 instead of 360, so the Temperature row (row 3) is at 270
    // + 300 * 3 = 1170.
    const Rows left{frmProcessVariables, 120, 1920, 1800, 3000, 270, 300};
    const Rows right{frmProcessVariables, 5040, 7200, 2160, 2760, 270, 300};
    Text_flo_eng = left.add(0, "Flow:");
    Text_total = left.add(1, "Total:");
    Text_vel = left.add(2, "Massflow:");
    Text_temp = left.add(3, "Temperature:");
    Text_csv = right.add(0, "Current Sense Voltage:");
    Text_elapsed = right.add(1, "Elapsed Time:");
    Text_GHV = right.add(2, "Gross Heating Value:");
    Text_density = right.add(3, "Density:");
    Text_density->setEnabled(false);
}

void form_unit_select1::buildSettingsAndFreeControls() {
    Frame5 = frame("Meter Settings", this, 120, 1800, 3390, 1680);
    const Rows settings{Frame5, 120, 885, 765, 2370, 300};
    Text_pipe_id = settings.addClick(0, "Pipe ID:");
    Text_cutoff = settings.addClick(1, "Cutoff:");
    Text_filter = settings.addClick(2, "Filter:");
    // The Kfact label and box are built like the other rows but start hidden.
    Label_kfact = label("Kfact:", Frame5, 120, settings.top(3), 765);
    Text_kfact = clickBox(Frame5, 885, settings.top(3), 2370);
    Label_kfact->setVisible(false);
    Text_kfact->setVisible(false);

    lblFirmware = label("Firmware:", this, 3630, 1920, 1080);
    txtFirmware = box(this, 4710, 1920, 1800, "Software Version= ");
    txtFirmware->setFrame(false);
    label("Password:", this, 3630, 2280, 1080);
    Text_pswd = clickBox(this, 4710, 2280, 1800);
    // The password box shows masked characters instead of the text.
    Text_pswd->setEchoMode(QLineEdit::Password);
    lblPasswordLevel = label("Password Level: ", this, 3630, 2640, 2880);
    lblPasswordLevel->setEnabled(false);
    Text_alarm = box(this, 3630, 3000, 2880, "Alarm: None");
    Text_alarm->setEnabled(false);
    Text_alarm->setFrame(false);
    label("Ref.Temp:", this, 6630, 1920, 1320);
    Text_ref_temp = clickBox(this, 7950, 1920, 1920);
    label("Ref.Pressure:", this, 6630, 2280, 1320);
    Text_pressure = clickBox(this, 7950, 2280, 1920);
}

void form_unit_select1::buildAlarmAndInfoFrames() {
    Frame11 = frame("Current Alarms", this, 8130, 2760, 3840, 2520);
    // The lines are 345 twips apart, so the sixth one (i = 5) is at 300 + 345 * 5 = 2025.
    for (int i = 0; i < AlarmLineCount; ++i) {
        lblAlarms[i] = label("Alarm Mesg", Frame11, 120, 300 + 345 * i, 3600);
        QFont bold = lblAlarms[i]->font();
        bold.setBold(true);
        lblAlarms[i]->setFont(bold);
        QPalette red = lblAlarms[i]->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        lblAlarms[i]->setPalette(red);
    }

    frmMeterInfo = frame("Meter Info", this, 120, 3600, 3600, 1680);
    // Room for a serial number of twelve characters of the widest kind.
    const Rows info{frmMeterInfo, 120, 1140, 1005, 2340, 300};
    Text_serial_nb = info.addClick(0, "Serial:");
    Text_mb_sn = info.add(1, "Main SN:");
    Text_bb_sn = info.add(2, "Bridge SN:");
    Text_sns_sn = info.add(3, "Sensor SN:");
    // The cast gives the brace list a single element type; it compiles because ClickBox derives
    // from QLineEdit.
    for (QLineEdit* b : {static_cast<QLineEdit*>(Text_serial_nb), Text_mb_sn, Text_bb_sn, Text_sns_sn})
        b->setEnabled(false);

    Frame9 = frame(" Alarm Limits", this, 3840, 3600, 4170, 1680);
    const Rows limits{Frame9, 120, 1680, 1530, 2370, 300};
    Text_hiflolmt = limits.addClick(0, "High Flow Limit:");
    Text_loflolmt = limits.addClick(1, "Low Flow Limit:");
    Text_hitmplmt = limits.addClick(2, "High Temp Limit:");
    Text_lotmplmt = limits.addClick(3, "Low Temp Limit:");
}

void form_unit_select1::buildChannelFrames() {
    const QStringList kinds{"Flow", "Temp"};
    const QStringList faults{"Not used", "3.6 mA", "21 mA"};
    // References to the member pointers, so that build assigns the window's members directly.
    struct Channel {
        QGroupBox*& frame;
        QComboBox*& dataSelect;
        ClickBox*& at20;
        ClickBox*& at4;
        QComboBox*& namur;
    };
    // Lays out one channel frame: the data selector, the 20 mA and 4 mA boxes in their own frames,
    // and the fault selector, each frame 780 twips below the last.
    auto build = [&](Channel c, const QString& caption, int left) {
        c.frame = frame(caption, this, left, 5400, 2850, 3120);
        c.dataSelect = editSelector(c.frame, 120, 300, 1800, kinds, "Data Select");
        QGroupBox* high = frame("20 mA", c.frame, 120, 780, 2610, 720);
        c.at20 = clickBox(high, 120, 330, 2370);
        QGroupBox* low = frame("4 mA", c.frame, 120, 1560, 2610, 720);
        c.at4 = clickBox(low, 120, 330, 2370);
        QGroupBox* fault = frame("Namur Fault Action", c.frame, 120, 2340, 2610, 720);
        c.namur = editSelector(fault, 120, 300, 1560, faults, "Not used");
    };
    build({Frame_420Ch1, Combo_420_data_select, Text_20maFlo, Text_4maFlo, Combo_namur}, "4-20 mA Channel 1",
          120);
    build({Frame2, Combo_420_ch2_data_select, Text_ch2_20ma, Text_ch2_4ma, Combo_ch2_namur},
          "4-20 mA Channel 2", 3090);
    // Channel 1's data selector is built like channel 2's but starts disabled.
    Combo_420_data_select->setEnabled(false);
}

void form_unit_select1::buildOutputFrames() {
    Frame_dig_out_select = frame("Digital Output Select", this, 6060, 5400, 3600, 720);
    cmbOutputSelect = listSelector(Frame_dig_out_select, 120, 300, 3360,
                                   {"None", "Pulse Output", "High Flow Alarm", "Low Flow Alarm",
                                    "High Temperature Alarm", "Low Temperature Alarm", "System Alarm"});
    Frame_ctc_input_select = frame("Digital Input Select", this, 9780, 5400, 2640, 720);
    Combo_input_select = editSelector(Frame_ctc_input_select, 120, 300, 2400, {"None", "Reset Total"});

    Frame_feq_settings = frame("Pulse Output Configuration", this, 6060, 6240, 3600, 2640);
    cmbFrequencyOutput = listSelector(Frame_feq_settings, 120, 300, 3360,
                                      {"Max Flow & Max Frequency", "Pulses per Unit", "Units per Pulses"});
    Text_maxfreq = clickBox(Frame_feq_settings, 120, 780, 3360, "Max Freq=");
    Text_maxflo = clickBox(Frame_feq_settings, 120, 1200, 3360, "Maxflo=");
    Text_pu = clickBox(Frame_feq_settings, 120, 1620, 3360, "P/u=");
    Text_up = clickBox(Frame_feq_settings, 120, 2040, 3360, "U/p=");
}

void form_unit_select1::buildGasFrame() {
    Frame_gas_select = frame("Mixora", this, 9780, 6240, 5310, 1575);
    Frame_gas_select->setAutoFillBackground(true);
    // Starts with no entries; UpdateGasCombobox fills it in Form_Load.
    Combo_gas_select = editSelector(Frame_gas_select, 120, 360, 3240, {});
    QPalette white = Combo_gas_select->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    Combo_gas_select->setPalette(white);
    for (int i = 0; i < GasBoxCount; ++i) {
        // Rows 1 and 2 sit under the selector; the window never shows the others.
        const int top = i == 1 ? 840 : i == 2 ? 1200 : 1560 + 360 * i;
        lblGas[i] = label(QString(), Frame_gas_select, 120, top, 1440);
        txtGas[i] = new QLineEdit(Frame_gas_select);
        place(txtGas[i], 1620, top, 1080, RowHeight);
        // Focus loss, left clicks and Enter on each box go through eventFilter, which finds the
        // row by its pointer.
        txtGas[i]->installEventFilter(this);
        // Box 0 and rows from 20 up are hidden outright, whatever their position.
        const bool hidden = i == 0 || i >= 20;
        lblGas[i]->setVisible(!hidden);
        txtGas[i]->setVisible(!hidden);
    }
    // Lets a click on the frame's empty area reach Frame_gas_select_Click.
    Frame_gas_select->installEventFilter(this);
}

void form_unit_select1::buildButtons() {
    Command_kfactor_table = button("Kfactor Table", this, 12090, 3720, 3000, 375);
    Command_kfactor_table->setVisible(false);
    Command_24_hrs = button("Daily Total On/Off", this, 12090, 4200, 3000, 375);
    // Form_Load hides this button and the daily-total button when the meter's reply says so.
    Command_set_rtc = button("Set RTC (Real Time Clock)", this, 12090, 4680, 3000, 375);

    // Form_Load hides it; EnableWaitFlashMessage and timer_msg_flash drive it later.
    lbl_wait_msg = label(" PLEASE WAIT", this, 120, 9000, 1800);
    lbl_wait_msg->setAutoFillBackground(true);
    QPalette darkRed = lbl_wait_msg->palette();
    darkRed.setColor(QPalette::Window, QColor(128, 0, 0));
    darkRed.setColor(QPalette::WindowText, Qt::white);
    lbl_wait_msg->setPalette(darkRed);
    lblParmProgress = label("Downloading parm 1 ....", this, 2040, 9000, 2400);
    // It shows lines of a file: never as rich text.
    lblParmProgress->setTextFormat(Qt::PlainText);
    lblParmProgress->setVisible(false);
    Command_Set_Database_CRC = button("Reset CRC", this, 4560, 9000, 1560, 495);
    Command_reset_total = button("Reset Total", this, 6240, 9000, 1560, 495);
    Command_display = button("Display Setting", this, 7920, 9000, 1560, 495);
    Command_rs485 = button("Serial COM Settings", this, 9600, 9000, 1905, 495);
    Command_rs485->setVisible(false);
    Command_exit = button("Exit", this, 13650, 9000, 1440, 495);
}

void form_unit_select1::buildHiddenControls() {
    Command_print = button("Print Form", this, 10800, 5400, 1800, 375);
    Command_clear_24hrs_total = button("Clear 24 Hrs Totals Log", this, 10800, 5880, 1800, 375);
    Frame_korvo = frame("Korvo", this, 10800, 6240, 2160, 1440);
    const Rows korvo{Frame_korvo, 120, 840, 720, 1200, 300};
    // The three boxes are built in row order, Status, Value and Verify.
    txtKorvo = {korvo.add(0, "Status:"), korvo.add(1, "Value:"), korvo.add(2, "Verify:")};
    for (QLineEdit* b : txtKorvo) b->setText("----");
    Combo_fc10 = editSelector(this, 10800, 7800, 2160, {"Flow Conditioner = OFF", "Flow Conditioner = ON"},
                              "Flow Conditioner = OFF");
    Combo_fc10->setEnabled(false);
    frmLevel2Password = frame("Save / Restore Parameters", this, 12090, 5160, 3000, 1275);
    Command_save_cfg = button("Save Config to File", frmLevel2Password, 120, 300, 2760, 375);
    Command_recall_cfg = button("Recall Config from file", frmLevel2Password, 120, 780, 2760, 375);
    // An explicit initializer_list, because the elements are of different widget types.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Command_print, Command_clear_24hrs_total, Frame_korvo, Combo_fc10})
        w->setVisible(false);
}

void form_unit_select1::connectHandlers() {
    connectSelectors();
    connectEditors();
    connectButtons();
}

void form_unit_select1::fillUnitSelectors() {
    // The selectors' own spellings, which differ in places from the unit texts of the boxes.
    static const QStringList flowUnits{"SCFM",   "SCFH",    "NM3/HR",  "NM3/MIN", "KG/HR", "KG/MIN", "KG/SEC",
                                       "LBS/HR", "LBS/MIN", "LBS/SEC", "NLPH",    "NLPM",  "MMSCFD", "LBS/D",
                                       "SLPM",   "NLPS",    "MSCFD",   "SM3/HR",  "MT/HR", "NM3/D",  "MMSCFM",
                                       "SCFD",   "MCFD",    "SM3/M",   "SM3/D"};
    // Each list is cleared before it is filled, so a second load never doubles the entries.
    Combo_flo_unit->clear();
    Combo_flo_unit->addItems(flowUnits);
    Combo_temp_unit->clear();
    Combo_temp_unit->addItems({"Deg F", "Deg C"});
    Combo_press_unit->clear();
    Combo_press_unit->addItems({"mmHG", "PSIA", "Bara"});
}

// Runs as a counted handler, so the window cannot unload while the meter exchanges below are still
// waiting.
void form_unit_select1::Form_Load() {
    HandlerScope scope(*this);
    setWindowTitle(Globals::WindowCaption(windowTitle()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Keeps the page tick from refreshing anything until firstActivation has filled the screen.
    FirstActivationPending = true;

    // The gas table is initialised before the selector is filled from it, and the frame is then
    // drawn for whatever text the selector shows.
    KD7M::InitGasTable();
    UpdateGasCombobox();
    gasShown_ = GetCurrentGasName();
    Combo_gas_select->setEditText(gasShown_);
    UpdateGasFrame(Combo_gas_select->currentText());
    VersionControlList(7);
    GreyOutUnsupportedGases(7);

    GetHardware();

    FlashOnMs = 1000;
    FlashOffMs = 1000;
    lbl_wait_msg->setVisible(false);
    tmrShutDown.stop();
    ShutdownRequested = false;
    // Started before the meter query below, but its ticks still do nothing while
    // FirstActivationPending is set.
    Timer_page_update.start();

    fillUnitSelectors();

    // If field 6 of the reply to "R 132" is 0, both clock-related buttons stay hidden.
    if (ReplyValues::valueFrom(ReplyValues::ask("R 132"), 6) == 0) {
        Command_set_rtc->setVisible(false);
        Command_24_hrs->setVisible(false);
    }
}

// The kfactor table button follows the global flag on every activation; the rest runs once.
void form_unit_select1::Form_Activate() {
    Command_kfactor_table->setVisible(Globals::flags().KFactorTableAllowed);
    // firstActivationRunning_ turns away an activation that arrives while firstActivation is still
    // waiting on the meter. FirstActivationPending is cleared only after it returns, so the page
    // ticks stay idle throughout.
    if (!FirstActivationPending || firstActivationRunning_) return;
    firstActivationRunning_ = true;
    firstActivation();
    firstActivationRunning_ = false;
    FirstActivationPending = false;
}

// Sets ConfigWindowOpen, which tmrShutDown_Timer clears at unload, and shows level 1 only when the
// entered password matches the level-one code; anything else shows level 2.
void form_unit_select1::firstActivation() {
    HandlerScope scope(*this);
    setCursor(Qt::WaitCursor);
    WindowFlags& flags = Globals::flags();
    flags.ConfigWindowOpen = true;
    frmLevel2Password->setVisible(false);
    const bool levelOne = AccessCodes::matches(flags.EnteredPassword, AccessCodes::LevelOneCode());
    lblPasswordLevel->setText(QStringLiteral("Password Level: ") + (levelOne ? "1" : "2"));
    updateProcessVariables();
    updateAlarms();
    UpdateCfgScreen();
    ConfigRegisterList = QString::fromLatin1(ConfigFile::RegisterList);
    // Shown, not chosen: the pulse boxes keep their enabled state until a choice.
    cmbFrequencyOutput->setCurrentIndex(2);
    unsetCursor();
}

// Form_Activate runs on each activation, but never after unload has set unloaded_.
bool form_unit_select1::event(QEvent* e) {
    // Without a window manager a window may never be activated; its first showing counts as one.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !shownOnce_)) {
        shownOnce_ = true;
        if (!unloaded_) Form_Activate();
    }
    return QWidget::event(e);
}

// The page tick stops its own timer once it sees the flag, and tmrShutDown polls every 100 ms
// until that has happened. A second call only restarts the poll.
void form_unit_select1::requestShutdown() {
    ShutdownRequested = true;
    tmrShutDown.setInterval(ShutDownMs);
    tmrShutDown.start();
}

// Once unloaded_ is set the close passes to the base class; until then a close only asks for a
// shutdown.
void form_unit_select1::closeEvent(QCloseEvent* e) {
    // The close box: the window stays until its page timer has finished.
    if (!unloaded_) {
        e->ignore();
        requestShutdown();
        return;
    }
    QWidget::closeEvent(e);
}

void form_unit_select1::Timer_page_update_Timer() {
    const EventWait::TimerTurn turn;
    if (!turn.runs()) return;
    // A tick that comes while the previous one still waits for the meter is
    // dropped, so that ticks never stack up inside each other's waits.
    if (PageUpdateBusy) return;
    // Counted so that tmrShutDown_Timer waits for this tick as well.
    HandlerScope scope(*this);
    PageUpdateBusy = true;
    // Inside another exchange's wait the refresh skips its turn; a close still goes ahead.
    if (!FirstActivationPending && !KD7M::LinkBusy()) {
        updateProcessVariables();
        updateAlarms();
        UpdatePasswordLevel();
    }
    // The timer stops only at the end of a tick, so after a close request up to 750 ms pass before
    // the next 100 ms poll can unload.
    if (ShutdownRequested) Timer_page_update.stop();
    PageUpdateBusy = false;
}

// All three checks must pass: the page timer is stopped, no tick is running and no HandlerScope is
// counted.
void form_unit_select1::tmrShutDown_Timer() {
    // Any handler still waiting on the stack keeps the window too, not only the page tick.
    if (Timer_page_update.isActive() || PageUpdateBusy || handlerRunning()) return;
    tmrShutDown.stop();
    // Cleared here, after the checks and before unload, pairing with firstActivation, which set
    // it.
    Globals::flags().ConfigWindowOpen = false;
    unload();
}

// unloaded_ is set first, so event() no longer calls Form_Activate and closeEvent lets closes
// through. deleteLater deletes the window only after control returns to the event loop.
void form_unit_select1::unload() {
    unloaded_ = true;
    hide();
    deleteLater();
}

bool form_unit_select1::eventFilter(QObject* watched, QEvent* e) {
    // Only a release over the frame's empty area counts; childAt returns a child for a release
    // over the selector or a gas row. The event still goes on to the frame.
    if (watched == Frame_gas_select && e->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
        if (!Frame_gas_select->childAt(at)) Frame_gas_select_Click();
        return false;
    }
    // Finds which gas box received the event.
    for (int i = 0; i < GasBoxCount; ++i) {
        if (watched != txtGas[i]) continue;
        switch (e->type()) {
            case QEvent::FocusOut: {
                // Only a focus move inside the window checks the box, not a
                // switch to another window or the window's unload.
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
                if (!unloaded_ && !quietFocusMove_ && reason != Qt::ActiveWindowFocusReason &&
                    reason != Qt::PopupFocusReason)
                    txtGas_Validate(i);
                break;
            }
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) txtGas_Click(i);
                break;
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(e)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    // Enter is passed to the handler as key code 13 and consumed, so the box never
                    // receives it.
                    txtGas_KeyPress(i, 13);
                    return true;
                }
                break;
            }
            default:
                break;
        }
        // Every event of a gas box, handled or not, except Enter, still reaches the box.
        return false;
    }
    return QWidget::eventFilter(watched, e);
}
