/*
 * The main window: four readouts, the alarm lines, two strip charts and the buttons that open the
 * other windows. On load it runs the port dialog to its end, reads meter options that hide
 * buttons, sets up the charts from the settings and starts a 100 ms tick. Each tick updates the
 * readouts, the main charts and the open chart windows whose due times have passed, and opens
 * simulation when it was asked for. Ticks hold off while polling is off or the link is busy, and
 * due times then catch up once. Guarded buttons pass the password gate first.
 */
#include "main_window/form_main.h"

#include <pwd.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QThread>
#include <QVBoxLayout>
#include <utility>

#include "app_version.h"
#include "link/comm_trace.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/register_reads.h"
#include "link/shared_registers.h"
#include "link/timer_wait.h"
#include "main_window/access_codes.h"
#include "main_window/access_gate.h"
#include "main_window/alarm_lines.h"
#include "main_window/form_com_select.h"
#include "main_window/korvo_keys.h"
#include "main_window/main_chart_state.h"
#include "main_window/meter_readouts.h"
#include "main_window/report_gases.h"
#include "main_window/strip_chart.h"
#include "platform/chart_control.h"
#include "platform/event_wait.h"
#include "platform/framed.h"
#include "platform/program_exit.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"

namespace {

constexpr int PollInterval = 100;
constexpr int UserNameBuffer = 25;  // the name is cut to what fits, ending NUL included
// Six blanks shown in each readout while the configuration window is open.
const QString BlankReadout = QStringLiteral("      ");

QLineEdit* readoutBox(const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(150);
    return box;
}

// A read without reply, or with a value an int cannot hold, counts as 0.
int startupValue(int reg) {
    // Uses the plain read request, where the access-level read pads its request.
    return Timer_wait::ReadWholeNumber(MeterRegisters::readRequest(reg)).value_or(0);
}

QString systemUserName() {
    const passwd* entry = getpwuid(getuid());
    // Falls back to the USER variable when the user id has no password entry.
    QString name = entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
    // Example: a 30-character name keeps its first 24 characters.
    return name.left(UserNameBuffer - 1);
}

}  // namespace

Form_main::Form_main(QWidget* parent) : QWidget(parent) {
    setWindowTitle(Prompts::programTitle());
    buildControls();
    connectButtons();

    // Timer1 drives the link's reply timeout and Timer_wait its delay waits; both go to KD7M
    // together with the port and the error box.
    Timer1.setInterval(100);
    tmrCharts.setInterval(PollInterval);
    connect(&Timer1, &QTimer::timeout, this, [] { KD7M::OnReplyTimeout(); });
    connect(&Timer_wait, &QTimer::timeout, this, [] { Timer_wait::OnDelayTimer(); });
    connect(&tmrCharts, &QTimer::timeout, this, &Form_main::tmrCharts_Timer);
    // Each comm event on the port hands the received text to the link's reply collector.
    connect(&MSComm1, &SerialPort::onComm, this, [this] { KD7M::CollectReply(MSComm1); });
    // Text_comm_error must already exist when the controls are bound, which is why buildControls
    // runs first.
    KD7M::bindControls({&MSComm1, &Timer1, &Timer_wait, Text_comm_error});
}

Form_main::~Form_main() {
    tmrCharts.stop();
    // Unbinds only while the link still points at this window's port, so a binding made by another
    // window is left alone.
    if (KD7M::controls().mainPort == &MSComm1) KD7M::bindControls({});
    MSComm1.setPortOpen(false);
}

void Form_main::buildControls() {
    Text_comm_error = new QLineEdit(this);
    Text_comm_error->setText("No comm errors\n");
    Text_comm_error->setVisible(false);
    Text_comm_error->setEnabled(false);
    Label1 = new QLabel("Last Comm. Error", this);
    Label1->setVisible(false);
    Text_please_wait = new QLineEdit("Please Wait", this);
    Text_please_wait->setFrame(false);
    Text_please_wait->setAlignment(Qt::AlignCenter);
    Text_please_wait->setReadOnly(true);
    Text_please_wait->setVisible(false);

    auto* left = new QVBoxLayout;
    left->addWidget(buildReadouts());
    left->addWidget(buildCharts());
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(buildButtons());
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border
}

QWidget* Form_main::buildReadouts() {
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    txtFlow = readoutBox("----", panel);
    txtTemperature = readoutBox("----", panel);
    txtTotal = readoutBox("---", panel);
    txtElapsedTime = readoutBox("----", panel);
    Frame_flow = framed("Flow", txtFlow, panel);
    Frame_temperature = framed("Temperature", txtTemperature, panel);
    Frame_total = framed("Total", txtTotal, panel);
    Frame_elapsed_time = framed("Elapsed Time", txtElapsedTime, panel);
    grid->addWidget(Frame_flow, 0, 0);
    grid->addWidget(Frame_temperature, 0, 1);
    grid->addWidget(Frame_total, 1, 0);
    grid->addWidget(Frame_elapsed_time, 1, 1);

    Frame_alarms = new QGroupBox("Alarms", panel);
    auto* alarms = new QVBoxLayout(Frame_alarms);
    for (std::size_t i = 0; i < lblAlarms.size(); ++i) {
        lblAlarms[i] = new QLabel(Frame_alarms);
        lblAlarms[i]->setMinimumWidth(260);
        alarms->addWidget(lblAlarms[i]);
    }
    QFont bold = lblAlarms[0]->font();
    bold.setBold(true);
    lblAlarms[0]->setFont(bold);
    grid->addWidget(Frame_alarms, 0, 2, 2, 1);
    return panel;
}

QWidget* Form_main::buildCharts() {
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < ChartCount; ++i) {
        auto* column = new QVBoxLayout;
        chartMain[i] = new ChartControl(panel);
        chartMain[i]->setFixedSize(380, 260);
        lblXaxis[i] = new QLabel("TIME (secs)", panel);
        lblXaxis[i]->setAlignment(Qt::AlignCenter);
        column->addWidget(chartMain[i]);
        column->addWidget(lblXaxis[i]);
        row->addLayout(column);
    }
    return panel;
}

QWidget* Form_main::buildButtons() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto button = [panel](const QString& text) { return new QPushButton(text, panel); };
    Command_chart = button("Charts");
    Command_cfg = button("Configure");
    Command_log = button("Collect Data To Excel");
    Command_sim = button("Simulation");
    Command_reset_total = button("Reset Total and Elapsed Time");
    for (QPushButton* b : {Command_chart, Command_cfg, Command_log, Command_sim, Command_reset_total})
        column->addWidget(b);

    Command_zero_check = button("Verimo");
    Frame_calibration = framed("Calibration", Command_zero_check, panel);
    column->addWidget(Frame_calibration);

    Frame_view_log = new QGroupBox("View Log", panel);
    auto* logs = new QVBoxLayout(Frame_view_log);
    Command_hxl_log = new QPushButton("HXL Log", Frame_view_log);
    Command_event_log = new QPushButton("Event Log", Frame_view_log);
    Command_config_log = new QPushButton("Config Log", Frame_view_log);
    Command_tot24_log = new QPushButton("24 Hour Log", Frame_view_log);
    for (QPushButton* b : {Command_hxl_log, Command_event_log, Command_config_log, Command_tot24_log})
        logs->addWidget(b);
    column->addWidget(Frame_view_log);

    Command_validation_log = button("Korvo log");
    Command_validation_log->setVisible(false);
    Command_print_log = button("Print Log");
    Command_print_log->setVisible(false);
    column->addStretch();
    Command_exit = button("E&xit");
    column->addWidget(Command_exit);
    return panel;
}

void Form_main::connectButtons() {
    // plain opens the window at once when its opener is set; gated sends the press through
    // guarded, so the password gate comes first. The opener is read through the member pointer at
    // press time, so openers set after this call still take effect.
    auto plain = [this](QPushButton* b, std::function<void()> WindowOpeners::*open) {
        connect(b, &QPushButton::clicked, this, [this, open] {
            if (openers.*open) (openers.*open)();
        });
    };
    auto gated = [this](QPushButton* b, std::function<void()> WindowOpeners::*open) {
        connect(b, &QPushButton::clicked, this, [this, open] { guarded(openers.*open); });
    };
    plain(Command_chart, &WindowOpeners::chartWindows);
    gated(Command_cfg, &WindowOpeners::configuration);
    gated(Command_log, &WindowOpeners::dataLogger);
    gated(Command_zero_check, &WindowOpeners::verification);
    plain(Command_hxl_log, &WindowOpeners::hxlLog);
    plain(Command_event_log, &WindowOpeners::eventLog);
    plain(Command_config_log, &WindowOpeners::configLog);
    plain(Command_tot24_log, &WindowOpeners::tot24Log);
    plain(Command_validation_log, &WindowOpeners::certificate);
    // Simulation only sets a request flag after the gate; the tick opens the window later, in
    // serveSimulationRequest.
    connect(Command_sim, &QPushButton::clicked, this, [this] {
        if (!openers.simulation) return;
        if (!AccessGate::passes()) return;
        Globals::flags().SimulationRequested = true;
    });
    // Command_reset_total_Click ignores its argument.
    connect(Command_reset_total, &QPushButton::clicked, this, [this] { Command_reset_total_Click(4); });
    connect(Command_print_log, &QPushButton::clicked, this, [] { Timer_wait::SaveCommTrace(); });
    connect(Command_exit, &QPushButton::clicked, this, &Form_main::Command_exit_Click);
}

void Form_main::guarded(const std::function<void()>& open) {
    // An unset opener returns before the password is asked for.
    if (!open) return;
    if (!AccessGate::passes()) return;
    open();
}

Form_com_select& Form_main::comSelect() {
    // Created on first use with this window as its parent.
    if (!comSelect_) comSelect_ = new Form_com_select(this);
    return *comSelect_;
}

void Form_main::Form_Load() {
    // The order matters: the port dialog must finish before the startup reads talk to the meter.
    // The charts must be set up before initUpdateRates gives them their periods and due times and
    // the tick starts.
    runPortDialog();
    startupReads();
    initMainCharts(0, QuantityFlow);
    initMainCharts(1, QuantityTemperature);
    MeterReadouts::initTables();
    initUpdateRates();
    tmrCharts.setInterval(PollInterval);
    tmrCharts.start();
}

void Form_main::runPortDialog() {
    // The port is closed and set to 9600 baud before the search; OK in the dialog reopens it at
    // 115200.
    if (MSComm1.portOpen()) MSComm1.setPortOpen(false);
    MSComm1.setSettings("9600,n,8,1");
    Form_com_select& dialog = comSelect();
    dialog.showAndLoad();
    // QPointer ends the wait if the dialog is deleted. Otherwise event turns run until OK or the
    // close box hides the dialog; Exit ends the program from inside this loop.
    QPointer<Form_com_select> guard(&dialog);
    while (guard && guard->isVisible()) EventWait::yieldOnce();
}

void Form_main::startupReads() {
    // Without the clock option the View Log frame and its four buttons are hidden; a read without
    // reply counts as 0 and hides them too.
    if (startupValue(MeterRegisters::rtc_option) == 0) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 Frame_view_log, Command_tot24_log, Command_config_log, Command_event_log, Command_hxl_log})
            w->setVisible(false);
    }
    // A positive value hides Simulation; 0 or no reply keeps it.
    if (startupValue(MeterRegisters::RST_Tot_dsbl) > 0) Command_sim->setVisible(false);
    QString reply;
    KD7M::SendCommand(MeterRegisters::readRequest(MeterRegisters::SoftVersion), reply);
    // The version is taken from the fifth character of the reply on; an empty reply gives an empty
    // version.
    Globals::flags().MeterSoftwareVersion = reply.mid(4);
}

void Form_main::Form_Activate() {
    setWindowTitle(
        Prompts::programTitle() +
        QStringLiteral(" %1.%2.%3").arg(AppVersion::Major).arg(AppVersion::Minor).arg(AppVersion::Revision));
    WindowFlags& flags = Globals::flags();
    flags.WindowsUserName = systemUserName();
    const QString fallback = QDir::homePath() + QStringLiteral("/Documents/Verimo_log.txt");
    const QString path = SettingsStore::get(KorvoKeys::Section, KorvoKeys::Filename, fallback);
    // An empty stored path also falls back to the file under Documents in the home folder.
    flags.VerificationLogPath = path.isEmpty() ? fallback : path;
    ReportGases::rebuild();
}

bool Form_main::event(QEvent* e) {
    // Without a window manager a window may never be activated; its first showing counts as one.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !shownOnce_)) {
        // shownOnce_ keeps later Show events from counting again, while real activations still
        // call Form_Activate each time.
        shownOnce_ = true;
        Form_Activate();
    }
    return QWidget::event(e);
}

void Form_main::initMainCharts(int i, int defaultQuantity) {
    MainChartState& s = MainCharts::state();
    s.MainChartSettings[i] = StripChart::readSettings(i, defaultQuantity);
    lblXaxis[i]->setText(StripChart::spanCaption(s.MainChartSettings[i]));
    lblXaxis[i]->setVisible(true);
    StripChart::setUp(*chartMain[i], s.MainChartSettings[i]);
}

void Form_main::initUpdateRates() {
    MainChartState& s = MainCharts::state();
    for (int i = 0; i < ChartCount; ++i) {
        const double period = StripChart::readPeriod(i);
        // The main chart and the chart window of the same index share one period.
        s.MainChartSettings[i].PeriodSeconds = period;
        s.ChartWindowSettings[i].PeriodSeconds = period;
    }
    // Example: started at 10:00:00 with 2 s periods, the readouts fall due at 10:00:00.5 and both
    // charts at 10:00:02.
    s.ReadoutPeriod = 0.5;
    const QDateTime time = now();
    for (int i = 0; i < ChartCount; ++i)
        s.MainChartNextUpdate[i] = StripChart::addSeconds(time, s.MainChartSettings[i].PeriodSeconds);
    s.ReadoutNextUpdate = StripChart::addSeconds(time, s.ReadoutPeriod);
}

void Form_main::UpdateMainChart(int i) {
    const int registerNumber = StripChart::registerFor(MainCharts::state().MainChartSettings[i].PlotQuantity);
    // A quantity without a register leaves the chart untouched.
    if (registerNumber < 0) return;
    StripChart::addSample(*chartMain[i], i, MeterReadouts::value(registerNumber));
}

void Form_main::UpdateMainAlarms() {
    QString reply;
    const bool replied = KD7M::SendCommand(MeterRegisters::readRequest(MeterRegisters::Status), reply);
    const AlarmLines alarms = AlarmLines::fromReply(replied, reply);
    if (!alarms.replied) {
        lblAlarms[0]->setText(alarms.lines[0]);
        return;
    }
    for (std::size_t i = 0; i < lblAlarms.size(); ++i) lblAlarms[i]->setText(alarms.lines[i]);
    if (alarms.firstLineColour == AlarmLines::Colour::Unchanged) return;
    const QColor colour = alarms.firstLineColour == AlarmLines::Colour::Red ? Qt::red : Qt::black;
    QPalette palette = lblAlarms[0]->palette();
    palette.setColor(QPalette::WindowText, colour);
    lblAlarms[0]->setPalette(palette);
}

bool Form_main::EnterAndCheckPassword() { return AccessGate::EnterAndCheckPassword(); }

void Form_main::tmrCharts_Timer() {
    const EventWait::TimerTurn turn;
    // When the TimerTurn refuses, the tick returns before anything else is checked.
    if (!turn.runs()) return;
    if (!KD7M::linkState().LivePollingEnabled) {
        // heldOff_ records that due times stood still, so the next tick that runs catches them up.
        heldOff_ = true;
        return;
    }
    // A tick that comes while the previous one still runs is dropped: the due
    // times already cover what it would do. Only a modal box opened on top of
    // that tick (its loop is deeper than the tick's) lets the loop go on
    // behind the box.
    const int loopLevel = QThread::currentThread()->loopLevel();
    // Example: a tick running at level 1 drops a new one at level 1. Under a modal box at level 2
    // the new tick runs, and it records level 2 until it ends.
    if (ticksRunning_ > 0 && loopLevel <= tickLoopLevel_) return;
    // Inside another exchange's wait the tick would spoil that exchange.
    if (KD7M::LinkBusy()) {
        heldOff_ = true;
        return;
    }
    const QDateTime time = now();
    // exchange clears heldOff_ while testing it, so the catch-up runs once.
    if (std::exchange(heldOff_, false)) catchUpDueTimes(time);
    // The outer tick's level is saved here and restored at the end, so after a nested tick returns
    // the outer one keeps its own level.
    const int outerLoopLevel = std::exchange(tickLoopLevel_, loopLevel);
    ++ticksRunning_;
    // Each step can run a nested event loop during which this window may be deleted. The window is
    // checked before each step, and a deleted window returns without touching its members.
    QPointer<Form_main> alive(this);
    MainChartState& s = MainCharts::state();
    if (StripChart::takeReadoutDue(s.ReadoutNextUpdate, s.ReadoutPeriod, time)) updateReadouts();
    if (alive) updateStripCharts(time);
    if (alive) updateChartWindows(time);
    if (alive) serveSimulationRequest();
    if (!alive) return;
    // Reached only when the window survived every step; the counter then falls back to what the
    // outer tick set.
    --ticksRunning_;
    tickLoopLevel_ = outerLoopLevel;
}

void Form_main::catchUpDueTimes(const QDateTime& time) {
    // After the loop stood still (polling off, or turns skipped), what fell due
    // meanwhile is done once, not once for every period that passed.
    MainChartState& s = MainCharts::state();
    auto catchUp = [&time](QDateTime& due) {
        // Example: a readout due at 10:00:01, checked at 10:00:09, becomes due at 10:00:09 and is
        // done once; due times still ahead stay as they are.
        if (due < time) due = time;
    };
    catchUp(s.ReadoutNextUpdate);
    for (int i = 0; i < ChartCount; ++i) {
        catchUp(s.MainChartNextUpdate[i]);
        catchUp(s.ChartWindowNextUpdate[i]);
    }
}

void Form_main::updateReadouts() {
    // While the configuration window is open the meter is not read for readouts or alarms, and the
    // boxes show blanks.
    if (Globals::flags().ConfigWindowOpen) {
        for (QLineEdit* box : {txtFlow, txtTemperature, txtTotal, txtElapsedTime}) box->setText(BlankReadout);
        return;
    }
    MeterReadouts::readUnits();
    txtFlow->setText(MeterReadouts::flowText());
    txtTemperature->setText(MeterReadouts::temperatureText());
    txtTotal->setText(MeterReadouts::totalText());
    txtElapsedTime->setText(MeterReadouts::elapsedTimeText());
    Frame_total->setTitle("Total");
    Frame_elapsed_time->setTitle("Elapsed Time");
    UpdateMainAlarms();
}

void Form_main::updateStripCharts(const QDateTime& time) {
    MainChartState& s = MainCharts::state();
    for (int i = 0; i < ChartCount; ++i) {
        // The due time is taken before the configuration check, so a period that passes while that
        // window is open is skipped, not done later.
        if (!StripChart::takeChartDue(s.MainChartNextUpdate[i], s.MainChartSettings[i].PeriodSeconds, time))
            continue;
        if (!Globals::flags().ConfigWindowOpen) UpdateMainChart(i);
    }
}

void Form_main::updateChartWindows(const QDateTime& time) {
    MainChartState& s = MainCharts::state();
    for (int i = 0; i < ChartCount; ++i) {
        // Due times of closed windows, or of windows without an update function, stand still until
        // the catch-up moves them.
        if (!Globals::flags().ChartWindowOpen[i] || !chartWindowUpdate[i]) continue;
        if (!StripChart::takeChartDue(s.ChartWindowNextUpdate[i], s.ChartWindowSettings[i].PeriodSeconds,
                                      time))
            continue;
        if (Globals::flags().ConfigWindowOpen) continue;
        // ChartWindowIdle is false only while that window's update runs.
        Globals::flags().ChartWindowIdle[i] = false;
        chartWindowUpdate[i]();
        Globals::flags().ChartWindowIdle[i] = true;
    }
}

void Form_main::serveSimulationRequest() {
    WindowFlags& flags = Globals::flags();
    if (!flags.SimulationRequested || !openers.simulation) return;
    // The flag is cleared first, so one request opens simulation once; the tick timer is stopped
    // before the opener runs.
    flags.SimulationRequested = false;
    tmrCharts.stop();
    openers.simulation();
}

void Form_main::Command_reset_total_Click(int) {
    if (!AccessGate::passes()) return;
    QString reply;
    KD7M::SendCommandAndPause(MeterActions::command(MeterActions::ResetTotal), reply);
    // Only a missing reply is reported; any reply text counts as done.
    if (reply.isEmpty()) Prompts::message(MeterActions::NoResponseMessage);
}

void Form_main::Command_exit_Click() {
    // From the first write on, only these requests go to the meter.
    const EventWait::TimerTurnsStopped timersStopped;
    QString reply;
    // Logs in with the service code, ends simulation, then sends "S 24 ?". No reply is checked,
    // and the program ends whatever the replies were.
    KD7M::SendCommandAndPause(
        QStringLiteral("S 24 ") + AccessCodes::ServiceAccessCode() + QStringLiteral("\r"), reply);
    KD7M::SendCommandAndPause(MeterActions::command(MeterActions::EndSimulation), reply);
    KD7M::SendCommandAndPause(QStringLiteral("S 24 ?\r"), reply);
    ProgramExit::endNow(0);
}

void Form_main::Form_Unload() {
    // The tick stops before the link closes, so no tick reaches a closed link.
    tmrCharts.stop();
    KD7M::CloseLink();
}

void Form_main::closeEvent(QCloseEvent* e) {
    Form_Unload();
    QWidget::closeEvent(e);
    // The run ends with this window even while other windows are still shown;
    // exit() also ends the loops of any wait still on the stack.
    QCoreApplication::exit(0);
}
