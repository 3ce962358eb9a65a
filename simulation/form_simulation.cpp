/*
 * Drives the meter's simulation mode from a small window. It shows the simulated flow, temperature
 * and CSV values, writes new values the user types, and starts or halts simulation through
 * register 100 and the meter's start and end actions. Form_Load logs in with the service code and
 * reads the three registers into their boxes. A left click on a box runs editValue, which writes
 * that register and reads it back. Each handler that talks to the meter holds a HandlerScope, so a
 * close during a wait only hides the window, and deletion waits for the last handler to return.
 */
#include "simulation/form_simulation.h"

#include <QCloseEvent>
#include <QMouseEvent>

#include "link/app_version_text.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/shared_registers.h"
#include "link/typed_requests.h"
#include "main_window/access_codes.h"
#include "main_window/form_main.h"
#include "platform/prompts.h"
#include "platform/twips.h"

namespace {

// Flags of register 100 written before a start; read back, bit 128 means running.
constexpr int CsvFlag = 1;
// The flags are summed from the checked boxes: flow and temperature checked give 2 + 4 = 6, which
// is sent as "S 100 6".
constexpr int FlowFlag = 2;
constexpr int TemperatureFlag = 4;
// This is tested on the value read back. For example, 134 is 128 + 6, so the meter counts as
// running and the button offers Halt.
constexpr int RunningBit = 128;

// Every command to the meter ends in a carriage return.
QString withCr(const QString& text) { return text + QStringLiteral("\r"); }

}  // namespace

// One editable value: the prompt and title of the input box, the start of the write request (whose
// trailing blank comes before the value), the read-back command, and a pointer to the member box
// that shows the result.
struct Form_simulation::ValueEditor {
    const char* prompt;
    const char* title;
    const char* write;
    const char* read;
    QLineEdit* Form_simulation::*box;
};

// Keeps the window alive while one of its handlers waits for the meter; the
// last handler to return finishes a close that came meanwhile.
class Form_simulation::HandlerScope {
  public:
    explicit HandlerScope(Form_simulation& window) : window_(window) { ++window_.handlersRunning_; }
    // This uses deleteLater rather than delete because the scope ends inside a member function of
    // this window that is still running. Form_Unload deletes at once when no handler is running.
    ~HandlerScope() {
        if (--window_.handlersRunning_ == 0 && window_.closed_) window_.deleteLater();
    }

  private:
    Form_simulation& window_;
};

Form_simulation::Form_simulation(Form_main& mainWindow, QWidget* parent)
    : QWidget(parent), main_(mainWindow) {
    setWindowTitle("Simulation Menu");
    buildControls();
}

Form_simulation::~Form_simulation() = default;

void Form_simulation::buildControls() {
    Twips::fixSize(this, 4740, 3300);
    auto valueFrame = [this](const QString& caption, QLineEdit*& box, int top) {
        auto* frame = new QGroupBox(caption, this);
        Twips::place(frame, 240, top, 2415, 855);
        box = new QLineEdit("0", frame);
        box->setReadOnly(true);
        box->setCursor(Qt::PointingHandCursor);
        Twips::place(box, 240, 360, 1935, 330);
        // The boxes are read-only; this filter is what turns a click on one of them into its edit
        // handler.
        box->installEventFilter(this);
        return frame;
    };
    Frame_flow = valueFrame("Flow Simulation", txtFlow, 240);
    Frame_temperature = valueFrame("Temperature Simulation", txtTemperature, 1200);
    Frame_csv = valueFrame("CSV Simulation", txtCSV, 9000);
    Frame_csv->setVisible(false);

    Check_flow_sim = new QCheckBox("Flow enable", this);
    Twips::place(Check_flow_sim, 2880, 600, 1695, 285);
    Check_temp_sim = new QCheckBox("Temp enable", this);
    Twips::place(Check_temp_sim, 2880, 1560, 1695, 285);
    Check_csv_sim = new QCheckBox("CSV enable", this);
    Twips::place(Check_csv_sim, 2880, 9000, 1695, 285);
    Check_csv_sim->setVisible(false);

    Command_start = new QPushButton("Start Si&mulation", this);
    Twips::place(Command_start, 240, 2280, 2415, 615);
    Command_exit = new QPushButton("E&xit", this);
    Twips::place(Command_exit, 2880, 2280, 1575, 615);

    connect(Command_start, &QPushButton::clicked, this, &Form_simulation::Command_start_Click);
    connect(Command_exit, &QPushButton::clicked, this, &Form_simulation::Command_exit_Click);
    connect(Check_flow_sim, &QCheckBox::clicked, this, &Form_simulation::Check_flow_sim_Click);
    connect(Check_csv_sim, &QCheckBox::clicked, this, &Form_simulation::Check_csv_sim_Click);
}

bool Form_simulation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == txtFlow) txtFlow_Click();
        if (watched == txtTemperature) txtTemperature_Click();
        if (watched == txtCSV) txtCSV_Click();
    }
    // The event is still passed on, so the box handles the release as usual.
    return QWidget::eventFilter(watched, event);
}

void Form_simulation::rawExchange(const QString& command) {
    // This is a send and a wait with no pause, unlike the SendCommandAndPause used for the login
    // and the halt; the reply lands in replyText_.
    KD7M::TransmitCommand(command);
    KD7M::WaitForReply(replyText_);
}

// A reply that did not come leaves the buffer as it was, so the box shows the earlier text.
void Form_simulation::readInto(QLineEdit* box, const QString& command) {
    rawExchange(command);
    // The first five characters, the echoed request, are dropped.
    box->setText(replyText_.mid(5));
}

void Form_simulation::Form_Load() {
    HandlerScope scope(*this);
    setWindowTitle(Globals::WindowCaption("Simulation Menu"));
    QString reply;
    KD7M::SendCommandAndPause(withCr(QStringLiteral("S 024 ") + AccessCodes::ServiceAccessCode()), reply);
    readInto(txtFlow, withCr("R 045"));
    readInto(txtCSV, withCr("R 058"));
    readInto(txtTemperature, withCr("R 046"));
    KD7M::SendCommand(withCr("R 100"), reply);
    // A reply that does not parse gives 0, so the running bit is clear and the button offers
    // Start.
    const long long flags = NumberText::wholeValueAs<long long>(QStringView(reply).mid(5)).value_or(0);
    Command_start->setText(flags & RunningBit ? HaltText : StartText);
    main_.tmrCharts.start();
}

void Form_simulation::Command_start_Click() {
    HandlerScope scope(*this);
    QString reply;
    // The button's caption carries the state: StartText means the simulation is halted.
    if (Command_start->text() == StartText) {
        const int flags = (Check_csv_sim->isChecked() ? CsvFlag : 0) +
                          (Check_flow_sim->isChecked() ? FlowFlag : 0) +
                          (Check_temp_sim->isChecked() ? TemperatureFlag : 0);
        // Register 100 gets the flags before the start action is sent.
        rawExchange(withCr(QStringLiteral("S 100 ") + QString::number(flags)));
        rawExchange(MeterActions::command(MeterActions::StartSimulation));
        Command_start->setText(HaltText);
        enableChecks(false);
    } else {
        KD7M::SendCommandAndPause(MeterActions::command(MeterActions::EndSimulation), reply);
        KD7M::SendCommandAndPause(withCr("R 100"), reply);
        Command_start->setText(StartText);
        enableChecks(true);
    }
}

void Form_simulation::enableChecks(bool enabled) {
    for (QCheckBox* box : {Check_flow_sim, Check_temp_sim, Check_csv_sim}) box->setEnabled(enabled);
}

void Form_simulation::editValue(const ValueEditor& editor) {
    HandlerScope scope(*this);
    const QString answer = Prompts::input(editor.prompt, editor.title);
    // An empty answer sends nothing and leaves the box as it was.
    if (answer.isEmpty()) return;
    // The meter judges the value as typed, as long as it fits one request; it
    // reads a number with ".", whatever the regional settings.
    const QString value = NumberFormat::withMeterPoint(answer);
    const QString requestStart = QString::fromLatin1(editor.write);
    // A value that does not fit one request is dropped without a message, and nothing is written.
    if (!TypedRequests::fits(requestStart, value)) return;
    rawExchange(withCr(requestStart + value));
    // The read-back shows the value as the meter holds it, not as it was typed.
    readInto(this->*editor.box, withCr(editor.read));
}

void Form_simulation::txtFlow_Click() {
    editValue(
        {"Enter Flow simulation value:", "Flow Simulation", "S 045 ", "R 045", &Form_simulation::txtFlow});
}

void Form_simulation::txtTemperature_Click() {
    editValue({"Enter Temperature simulation value:", "Temperature Simulation", "S 046 ", "R 046",
               &Form_simulation::txtTemperature});
}

void Form_simulation::txtCSV_Click() {
    editValue({"Enter CSV simulation value:", "CSV Simulation", "S 058 ", "R 058", &Form_simulation::txtCSV});
}

// Flow and CSV simulation exclude each other: checking one disables the other, and unchecking
// enables it again. Temperature has no handler and combines with either.
void Form_simulation::Check_flow_sim_Click() { Check_csv_sim->setEnabled(!Check_flow_sim->isChecked()); }

void Form_simulation::Check_csv_sim_Click() { Check_flow_sim->setEnabled(!Check_csv_sim->isChecked()); }

void Form_simulation::Command_exit_Click() {
    HandlerScope scope(*this);
    QString reply;
    // Exit sends the end action whatever the button shows, then resets the controls before
    // closing.
    KD7M::SendCommandAndPause(MeterActions::command(MeterActions::EndSimulation), reply);
    Command_start->setText(StartText);
    enableChecks(true);
    close();
}

void Form_simulation::closeEvent(QCloseEvent* event) {
    event->accept();
    // closed_ keeps a later close event from unloading a second time.
    if (!closed_) Form_Unload();
}

void Form_simulation::Form_Unload() {
    // closed_ is set first so that any HandlerScope still open deletes the window when it leaves,
    // and closed() reports the window as closing.
    closed_ = true;
    main_.tmrCharts.start();
    hide();
    if (handlersRunning_ == 0) deleteLater();
}
