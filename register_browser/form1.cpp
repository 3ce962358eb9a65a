#include "register_browser/form1.h"

#include <QCoreApplication>
#include <memory>

#include "link/comm_trace.h"
#include "link/frame_checks.h"
#include "link/kd7m.h"
#include "link/meter_units.h"
#include "link/number_format.h"
#include "link/number_text.h"
#include "link/register_reads.h"
#include "link/shared_registers.h"
#include "link/startup_tables.h"
#include "platform/event_wait.h"
#include "platform/prompts.h"
#include "platform/twips.h"

namespace {

std::unique_ptr<Form1>& theForm() {
    static std::unique_ptr<Form1> form;
    return form;
}

constexpr int ScanIntervalMs = 100;
constexpr int ValueColumn = 2;
constexpr int FirstRegisterRow = 2;  // grid row of list row 0
// What stands in the grid for a password's value.
constexpr char MaskedValue[] = "********";

bool isSecretRegister(int reg) {
    return reg == MeterRegisters::AccessPswd || reg == MeterRegisters::password;
}

QString shownNumber(const QString& value, const QString& pattern, int unitKind, const QString& unitText) {
    const double v = NumberText::leadingNumberValue(value);
    const QString number =
        pattern.isEmpty() ? NumberFormat::generalText(v) : NumberFormat::format(v, pattern);
    return number + Timer_wait::UnitSuffix(unitKind, unitText);
}

// Every cell of the grid has an item from the start, so aligning them now holds
// for every text written later.
void alignColumn(FlexGrid& grid, int col) {
    for (int row = 0; row < grid.rows(); ++row)
        if (QTableWidgetItem* cell = grid.item(row, col))
            cell->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Form Entry");
    MSComm1.setRThreshold(1);
    connect(&MSComm1, &SerialPort::onComm, this, [this] { KD7M::CollectReply(MSComm1); });
    buildControls();
    Form_Load();
}

Form1& Form1::instance() {
    if (!theForm()) {
        theForm() = std::make_unique<Form1>();
        // A widget must go before the application object: the run's end is the
        // last moment, since a function-static would outlive the application.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, theForm().get(),
                         [] { destroyInstance(); });
    }
    return *theForm();
}

void Form1::destroyInstance() { theForm().reset(); }

bool& Form1::RegisterListBusy() {
    static bool busy = false;
    return busy;
}

void Form1::buildControls() {
    Twips::fixSize(this, 11055, 7680);
    Frame1 = new QGroupBox("Flowmeter variables", this);
    Twips::place(Frame1, 120, 60, 5340, 6735);
    MSFlexGrid1 = new FlexGrid(this);
    MSFlexGrid1->setRows(121);
    MSFlexGrid1->setCols(10);
    Twips::place(MSFlexGrid1, 240, 360, 5100, 6375);
    MSFlexGrid2 = new FlexGrid(this);
    MSFlexGrid2->setRows(275);
    MSFlexGrid2->setCols(3);
    Twips::place(MSFlexGrid2, 5580, 360, 5100, 5895);
    // Names and values show whole; a grid scrolls to the columns past its
    // edge. Both grids are wide enough for their first three columns.
    MSFlexGrid1->setColumnsFitTexts(true);
    MSFlexGrid2->setColumnsFitTexts(true);
    for (int col = 0; col < 3; ++col) {
        MSFlexGrid2->setTextMatrix(0, col, QStringList{"Index", "Title", "Value"}[col]);
        MSFlexGrid2->item(0, col)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    struct ButtonPlace {
        QPushButton** button;
        const char* caption;
        int left, top, width, height;
    } buttons[] = {
        // Wider than the design's buttons, whose captions our fonts would cut.
        {&Command1, "Scan enable/disable", 1710, 6840, 2175, 495},
        {&Command_display, "Display Parameters", 5580, 6840, 1995, 495},
        {&Command_print_log, "print com Log", 7665, 6840, 1635, 495},
        {&Command3, "Exit", 9390, 6840, 1215, 495},
        {&Command_change, "Change", 9360, 3000, 735, 375},
    };
    for (const ButtonPlace& b : buttons) {
        *b.button = new QPushButton(b.caption, this);
        Twips::place(*b.button, b.left, b.top, b.width, b.height);
    }
    Command_change->setVisible(false);

    Timer3.setInterval(ScanIntervalMs);
    Timer2.setSingleShot(true);
    Timer2.setTimerType(Qt::PreciseTimer);
    connect(&Timer3, &QTimer::timeout, this, &Form1::Timer3_Timer);
    connect(&Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command_display, &QPushButton::clicked, this, &Form1::Command_display_Click);
    connect(Command_print_log, &QPushButton::clicked, this, &Form1::Command_print_log_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command_change, &QPushButton::clicked, this, &Form1::Command_change_Click);
    connect(MSFlexGrid2, &FlexGrid::clicked, this, &Form1::MSFlexGrid2_Click);
}

void Form1::Form_Load() {
    MSFlexGrid2->setColWidth(1, 1200);
    MSFlexGrid2->setColWidth(2, 1600);
    MSFlexGrid1->setColWidth(1, 1200);
    MSFlexGrid1->setColWidth(2, 2000);
    alignColumn(*MSFlexGrid1, ValueColumn);
    alignColumn(*MSFlexGrid2, ValueColumn);
    // The browser names slot 25 of the shared unit lists; the start-up tables,
    // built later, leave that slot as it is.
    Globals::WriteBrowserUnitSlots();
    tables_ = RegisterBrowser::BuildTables();
    for (int k = 0; k < RegisterTableSlots && tables_.RegisterList[k].RegisterName != u"END"; ++k) {
        MSFlexGrid2->setTextMatrix(k + FirstRegisterRow, 0,
                                   QString::number(tables_.RegisterList[k].RegisterNumber));
        MSFlexGrid2->setTextMatrix(k + FirstRegisterRow, 1, tables_.RegisterList[k].RegisterName);
    }
}

void Form1::settle(int milliseconds) {
    Timer2.start(milliseconds);
    EventWait::yieldWhile([this] { return Timer2.isActive(); }, 200000, milliseconds + 2000);
}

void Form1::Timer2_Timer() { Timer2.stop(); }

void Form1::setScan(bool on) {
    if (on)
        Timer3.start();
    else
        Timer3.stop();
}

void Form1::Command1_Click() { setScan(!Timer3.isActive()); }

void Form1::Timer3_Timer() {
    const EventWait::TimerTurn turn;
    if (!turn.runs()) return;
    // A tick that falls due while a pass (or another window's exchange) still
    // waits for the meter waits for it instead of starting a pass inside it.
    if (scanPassRunning_ || KD7M::LinkBusy()) return;
    scanPassRunning_ = true;
    for (int i = 0; i < DisplayItemSlots && tables_.ScanItems[i].ItemName != u"END"; ++i) {
        const DisplayItem& item = tables_.ScanItems[i];
        MSFlexGrid1->setTextMatrix(item.GridRow, item.GridCol, item.ItemName);
        QString reply;
        if (!KD7M::SendCommand(MeterRegisters::readRequestPadded(item.RegisterNumber), reply)) {
            MSFlexGrid1->setTextMatrix(item.GridRow, item.GridCol + 1, "No resp/" + reply);
            continue;
        }
        Timer_wait::AskNanQuestion(item.RegisterNumber, reply);
        const QString value = Timer_wait::ValueFromSecondBlank(reply);
        MSFlexGrid1->setTextMatrix(
            item.GridRow, item.GridCol + 1,
            value.isEmpty() ? QStringLiteral("----")
                            : shownNumber(value, item.DisplayFormat, item.UnitKind, item.UnitText));
    }
    scanPassRunning_ = false;
}

void Form1::ReadAndShowRegister(int reg, int row) {
    const RegisterInfo& info = tables_.RegisterList[row];
    const int gridRow = row + FirstRegisterRow;
    // The value comes from this exchange's own reply, never from the shared
    // buffer that another window's exchange may have refilled meanwhile.
    QString reply;
    if (!KD7M::SendCommand(MeterRegisters::readRequestPadded(reg), reply)) {
        MSFlexGrid2->setTextMatrix(gridRow, ValueColumn, "no_resp/" + reply);
        return;
    }
    Timer_wait::AskNanQuestion(reg, reply);
    const QString value = Timer_wait::ValueFromSecondBlank(reply);
    QString shown;
    if (value.isEmpty())
        shown = "????";
    else if (info.ValueFormat == u"%s")
        shown = value;
    else if (reply.contains(QLatin1String("Nan")))
        shown = "NaN";
    else
        shown = shownNumber(value, info.DisplayFormat, info.UnitKind, info.UnitText);
    if (isSecretRegister(reg) && !value.isEmpty()) shown = MaskedValue;
    MSFlexGrid2->setTextMatrix(gridRow, ValueColumn, shown);
}

void Form1::Command_display_Click() {
    setScan(false);
    settle(300);
    RegisterListBusy() = true;
    for (int k = 0; k < RegisterTableSlots && tables_.RegisterList[k].RegisterName != u"END"; ++k)
        ReadAndShowRegister(tables_.RegisterList[k].RegisterNumber, k);
    setScan(true);
    RegisterListBusy() = false;
    Timer_wait::ReadMeterUnits();
}

void Form1::MSFlexGrid2_Click() {
    Command_change_Click();
    Timer_wait::ReadMeterUnits();
}

void Form1::Command_change_Click() {
    if (RegisterListBusy() || MSFlexGrid2->col() != ValueColumn) return;
    const int k = MSFlexGrid2->row() - FirstRegisterRow;
    if (k < 0 || k >= RegisterBrowser::RegisterListCount) return;
    const int gridRow = MSFlexGrid2->row();
    setScan(false);
    settle(200);
    const int reg = tables_.RegisterList[k].RegisterNumber;
    const bool secret = isSecretRegister(reg);
    const QString answer = secret ? Prompts::maskedInput("Enter Value", "KD7M_View")
                                  : Prompts::input("Enter Value", "KD7M_View");
    if (answer.isEmpty()) return;
    const QString request = "S " + QString::number(reg).rightJustified(3, u'0') + " " + answer + "\r";
    int parsed = 0;
    if (!FrameChecks::IsRequestShapeValid(request, parsed)) {
        Prompts::message(
            "The value cannot be sent to the meter: it is too long or holds a line break or another control "
            "character.",
            Prompts::Buttons::Ok, Prompts::Icon::Warning);
        return;
    }
    MSFlexGrid2->setTextMatrix(gridRow, ValueColumn, secret ? QString(MaskedValue) : answer);
    QString reply;
    KD7M::SendCommandAndPause(request, reply);
    ReadAndShowRegister(reg, k);
    setScan(true);
}

void Form1::Command_print_log_Click() { Timer_wait::SaveCommTrace(); }

void Form1::Command3_Click() {
    // Hidden, not destroyed: a pass may still wait for the meter, and the
    // form keeps the port search's serial control for the whole run.
    setScan(false);
    hide();
}
