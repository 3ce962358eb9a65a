/*
 * Reads and sets the meter's field bus type (register 125), the Modbus baud rate and parity (121,
 * 122) and the Modbus or HART address. The constructor lays out four framed controls and fills the
 * baud list. Form_Load fills the parity list, starts the click guard Timer1 and yields to the
 * event loop, then reads option registers 278 and 279 to decide which bus entries exist, selects
 * the meter's current values and shows only the frames that bus uses. Each handler writes a
 * choice, reads the register back and shows what the meter returned, so the screen follows the
 * meter rather than the click. busType_ is shared state deciding frame visibility, the address
 * registers used and whether baud clicks are taken.
 */
#include "configuration/form_rs485.h"

#include <array>

#include "configuration/reply_values.h"
#include "link/app_version_text.h"
#include "link/kd7m.h"
#include "link/number_format.h"
#include "link/typed_requests.h"
#include "platform/event_wait.h"
#include "platform/prompts.h"
#include "platform/selector_wheel.h"
#include "platform/twips.h"

using Twips::place;

namespace {

constexpr int DialogWidth = 4320;
constexpr int DialogHeight = 2760;
// Timer1 runs this long from Form_Load; every list handler returns while it is active.
constexpr int ClickGuardMs = 1000;
// The yields of the opening that let the filled lists settle, bounded in time.
constexpr long SettleYields = 10000;
constexpr int SettleMs = 100;

// The code is stored as item data, so findData maps a meter code to its list position, e.g. code 0
// selects 19200 at position 4.
struct BaudRate {
    const char* text;
    int code;
};
// List order; the meter's codes are not in rate order.
constexpr std::array<BaudRate, 9> BaudRates{{
    {"1200", 4},
    {"2400", 3},
    {"4800", 2},
    {"9600", 1},
    {"19200", 0},
    {"38400", 5},
    {"57600", 6},
    {"76800", 7},
    {"115200", 8},
}};

// Item text and register 125 code; the code is stored as item data for findData and currentData.
struct BusEntry {
    const char* text;
    int code;
};

// The single character 7 of a reply taken as a number; no reply gives 0.
int characterSevenValue(const QString& reply) { return int(ReplyValues::valueBetween(reply, 7, 7)); }

// The reply is ignored; each caller reads the register back itself.
void write(const QString& requestStart, int code) {
    QString reply;
    KD7M::SendCommandAndPause(requestStart + NumberFormat::signedNumberText(code) + "\r", reply);
}

// Every list sits at the same offset in its frame, as all four frames share one size.
QComboBox* listIn(QGroupBox* frame) {
    auto* list = new QComboBox(frame);
    SelectorWheel::chooseOnlyWithFocus(*list);
    place(list, 120, 300, 1680, 315);
    return list;
}

}  // namespace

Form_rs485::Form_rs485(QWidget* parent) : ModelessDialog(parent) {
    setWindowTitle(QStringLiteral("Serial Comm"));
    Twips::fixSize(this, DialogWidth, DialogHeight);

    frameBusType = new QGroupBox(QStringLiteral("Bus Type"), this);
    place(frameBusType, 120, 120, 1920, 720);
    Combo_bus_type = listIn(frameBusType);
    // Before any meter read both options count as unknown, so the list holds all three entries and
    // is enabled.
    buildBusList(-1, -1);

    frameBaud = new QGroupBox(QStringLiteral("Baud rate"), this);
    place(frameBaud, 2280, 120, 1920, 720);
    Combo_baud = listIn(frameBaud);
    for (const BaudRate& rate : BaudRates) Combo_baud->addItem(QString::fromLatin1(rate.text), rate.code);
    // No rate shows until the meter's value is read.
    Combo_baud->setCurrentIndex(-1);

    frameParity = new QGroupBox(QStringLiteral("Parity"), this);
    place(frameParity, 2280, 960, 1920, 720);
    Combo_parity = listIn(frameParity);

    frameAddress = new QGroupBox(QStringLiteral("Address"), this);
    place(frameAddress, 120, 960, 1920, 720);
    Text_ID = new ClickBox(frameAddress);
    place(Text_ID, 120, 300, 1680, 315);

    Command_exit = new QPushButton(QStringLiteral("Exit"), this);
    place(Command_exit, 2280, 1920, 1920, 495);

    Timer1.setInterval(ClickGuardMs);
    connect(&Timer1, &QTimer::timeout, this, &Form_rs485::Timer1_Timer);
    // Only a person's choice is a click; the dialog's own selections are not.
    connect(Combo_bus_type, &QComboBox::activated, this, &Form_rs485::Combo_bus_type_Click);
    connect(Combo_baud, &QComboBox::activated, this, &Form_rs485::Combo_baud_Click);
    connect(Combo_parity, &QComboBox::activated, this, &Form_rs485::Combo_parity_Click);
    connect(Text_ID, &ClickBox::clicked, this, &Form_rs485::Text_ID_Click);
    connect(Command_exit, &QPushButton::clicked, this, &Form_rs485::Command_exit_Click);
}

void Form_rs485::Form_Load() {
    HandlerScope scope(*this);
    setWindowTitle(Globals::WindowCaption(QStringLiteral("Serial Comm")));
    Combo_parity->clear();
    Combo_parity->addItems({"Odd", "Even", "None"});
    Combo_parity->setCurrentIndex(-1);

    // Started before the settle wait, so selections made while the lists settle are not taken as
    // clicks.
    Timer1.start();
    // The condition is always true, so only the yield and time limits end this wait.
    EventWait::yieldWhile([] { return true; }, SettleYields, SettleMs);
    // Unloaded during the wait: no meter reads follow.
    if (isUnloaded()) return;

    // A missing reply gives 0 for both options, so the list holds only None, is disabled and the
    // bus type becomes None.
    const int modbusOption = characterSevenValue(ReplyValues::ask("R 278"));
    const int hartOption = characterSevenValue(ReplyValues::ask("R 279"));
    busType_ = characterSevenValue(ReplyValues::ask("R 125"));
    buildBusList(modbusOption, hartOption);
    // With neither option, busType_ is None whatever register 125 says, which hides the baud,
    // parity and address frames.
    if (modbusOption == 0 && hartOption == 0) busType_ = BusNone;
    // A code with no list entry gives findData -1 and leaves the list blank.
    selectBusEntry(busType_);
    // Done before the baud read, so the frames match the bus type even when the early return below
    // is taken.
    showFieldsForBusType();

    const QString baud = ReplyValues::ask("R 121");
    // An empty reply to R 121 skips the baud, parity and address reads.
    if (baud.isEmpty()) return;
    selectBaudEntry(characterSevenValue(baud));
    selectParityEntry(characterSevenValue(ReplyValues::ask("R 122")));
    readAddress();
    showFieldsForBusType();
}

void Form_rs485::buildBusList(int modbusOption, int hartOption) {
    // Known means each option is 0 or 1; e.g. Modbus 1 and HART 0 gives None and Modbus, while any
    // other value, such as 5, gives all three entries.
    const bool known = (modbusOption == 0 || modbusOption == 1) && (hartOption == 0 || hartOption == 1);
    std::vector<BusEntry> entries{{"None", BusNone}};
    if (!known) {
        entries = {{"None", BusNone}, {"Modbus", BusModbus}, {"HART", BusHart}};
    } else {
        if (modbusOption == 1) entries.push_back({"Modbus", BusModbus});
        if (hartOption == 1) entries.push_back({"Hart", BusHart});
    }
    Combo_bus_type->clear();
    for (const BusEntry& entry : entries)
        Combo_bus_type->addItem(QString::fromLatin1(entry.text), entry.code);
    Combo_bus_type->setCurrentIndex(-1);
    // Disabled only when both options are known to be absent.
    Combo_bus_type->setEnabled(!(known && modbusOption == 0 && hartOption == 0));
}

int Form_rs485::GetListIndex(int busCode) const {
    const int at = Combo_bus_type->findData(busCode);
    // Falls back to 0, which is always the None entry, since every list starts with it.
    return at < 0 ? 0 : at;
}

void Form_rs485::selectBusEntry(int code) { Combo_bus_type->setCurrentIndex(Combo_bus_type->findData(code)); }

void Form_rs485::selectBaudEntry(int code) { Combo_baud->setCurrentIndex(Combo_baud->findData(code)); }

void Form_rs485::selectParityEntry(int code) {
    // The parity code is the list position: Odd 0, Even 1, None 2; anything else clears the
    // selection.
    Combo_parity->setCurrentIndex(code >= 0 && code < Combo_parity->count() ? code : -1);
}

void Form_rs485::showFieldsForBusType() {
    const bool modbus = busType_ == BusModbus;
    frameBaud->setVisible(modbus);
    frameParity->setVisible(modbus);
    // The address frame serves both buses; baud and parity only Modbus.
    frameAddress->setVisible(modbus || busType_ == BusHart);
}

void Form_rs485::readAddress() {
    QString request;
    if (busType_ == BusModbus) request = QStringLiteral("R 039");
    if (busType_ == BusHart) request = QStringLiteral("R 419");
    // No address register for bus type None, so the box is left as it is.
    if (request.isEmpty()) return;
    // The address is taken as a whole number from position 6 and shown without decimals.
    Text_ID->setText(QString::number(ReplyValues::wholeFrom(ReplyValues::ask(request), 6), 'f', 0));
}

void Form_rs485::Combo_bus_type_Click() {
    if (Timer1.isActive()) return;
    HandlerScope scope(*this);
    const int chosen = Combo_bus_type->currentData().toInt();
    write(QStringLiteral("S 125 "), chosen);
    busType_ = int(ReplyValues::wholeFrom(ReplyValues::ask("R 125"), 7));
    // A read-back code with no list entry shows entry 0, None.
    Combo_bus_type->setCurrentIndex(GetListIndex(busType_));
    showFieldsForBusType();
    // Read again because the address register depends on the new bus type.
    readAddress();
}

void Form_rs485::Combo_baud_Click() {
    // Baud clicks count only while the bus is Modbus.
    if (Timer1.isActive() || busType_ != BusModbus) return;
    HandlerScope scope(*this);
    write(QStringLiteral("S 121 "), Combo_baud->currentData().toInt());
    selectBaudEntry(int(ReplyValues::valueFrom(ReplyValues::ask("R 121"), 7)));
}

void Form_rs485::Combo_parity_Click() {
    if (Timer1.isActive()) return;
    HandlerScope scope(*this);
    // Parity goes out as the list position, matching selectParityEntry.
    write(QStringLiteral("S 122 "), Combo_parity->currentIndex());
    selectParityEntry(int(ReplyValues::valueFrom(ReplyValues::ask("R 122"), 7)));
}

void Form_rs485::Text_ID_Click() {
    struct AddressEdit {
        const char* prompt;
        const char* title;
        const char* write;
        const char* readBack;
    };
    static constexpr AddressEdit Modbus{"Enter Meter address", "Meter Address", "S 039 ", "R 039"};
    static constexpr AddressEdit Hart{"Enter HART address", "HART Meter Address", "S 479 ", "R 479"};
    // Bus type None has no address to edit, so no prompt appears.
    if (busType_ != BusModbus && busType_ != BusHart) return;
    const AddressEdit& edit = busType_ == BusModbus ? Modbus : Hart;
    HandlerScope scope(*this);
    const QString answer = Prompts::input(QString::fromLatin1(edit.prompt), QString::fromLatin1(edit.title));
    if (answer.isEmpty()) return;
    QString reply;
    // A failed write leaves the box unchanged.
    if (!TypedRequests::write(QString::fromLatin1(edit.write), answer, reply)) return;
    const QString readBack = ReplyValues::ask(QString::fromLatin1(edit.readBack));
    Text_ID->setText(QString::number(ReplyValues::wholeFrom(readBack, 6), 'f', 0));
}

// Stopped at its first timeout, so the guard lasts one interval only.
void Form_rs485::Timer1_Timer() { Timer1.stop(); }

void Form_rs485::Command_exit_Click() { unload(); }
