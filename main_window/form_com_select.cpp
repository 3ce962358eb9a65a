/*
 * A fixed-size dialog that picks the meter's serial port. Its first showing centres it, searches
 * for the meter from the stored port, and preselects the port found and the stored checksum
 * option; later showings only show it again. OK opens the chosen port at 115200 baud and stores
 * the port and checksum choice. It then reopens the port without handshaking and turns live
 * polling on before hiding. Exit ends the program, and the close box only hides the dialog.
 */
#include "main_window/form_com_select.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/number_text.h"
#include "link/port_search.h"
#include "link/settings_keys.h"
#include "platform/event_wait.h"
#include "platform/program_exit.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "platform/twips.h"
#include "register_browser/form1.h"

namespace {

// COM1 to COM100 follow NONE at index 0, so each list index equals its port number.
constexpr int ListedPorts = 100;
}  // namespace

Form_com_select::Form_com_select(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    Label1 = new QLabel("Select COM Port:", this);
    Combo_com_select = new QComboBox(this);
    Combo_com_select->addItem("NONE");
    for (int port = 1; port <= ListedPorts; ++port) Combo_com_select->addItem("COM" + QString::number(port));
    Check_USB_checksum_disabled = new QCheckBox("USB checksum disabled", this);
    Command_cancel = new QPushButton("Exit", this);
    Command_OK = new QPushButton("OK", this);
    Command_OK->setDefault(true);
    Command_OK->setAutoDefault(true);

    Twips::place(Label1, 240, 240, 1800, 300);
    Twips::place(Combo_com_select, 2100, 200, 1500, 330);
    Twips::place(Check_USB_checksum_disabled, 240, 720, 3360, 330);
    Twips::place(Command_cancel, 240, 1260, 1500, 420);
    Twips::place(Command_OK, 2100, 1260, 1500, 420);
    Twips::fixSize(this, 3900, 1980);

    connect(Command_OK, &QPushButton::clicked, this, &Form_com_select::Command_OK_Click);
    connect(Command_cancel, &QPushButton::clicked, this, &Form_com_select::Command_cancel_Click);
}

void Form_com_select::showAndLoad() {
    if (loaded_) {
        show();
        return;
    }
    loaded_ = true;
    Form_Load();
}

void Form_com_select::Form_Load() {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    setWindowTitle("Meradyn Q31x/Q32x ");
    // The search runs while the dialog is already on screen; a result of 0 selects NONE.
    KD7M::linkState().SelectedPort =
        Timer_wait::FindMeterPort(Form1::instance().MSComm1, Timer_wait::StoredPortNumber());
    offerPort(KD7M::linkState().SelectedPort);
    const QString checksumOff =
        SettingsStore::get(SettingsKeys::CommSection, SettingsKeys::ChecksumDisabled, "0");
    Check_USB_checksum_disabled->setChecked(NumberText::leadingNumberValue(checksumOff) != 0);
    // Set only after the search returns, so loaded() stays false while the search is still
    // running.
    loadDone_ = true;
}

void Form_com_select::offerPort(int port) {
    // The list's index is the port number, so a meter found above the listed
    // ports gets entries up to its own.
    while (Combo_com_select->count() <= port)
        Combo_com_select->addItem("COM" + QString::number(Combo_com_select->count()));
    // A negative port leaves no entry selected.
    Combo_com_select->setCurrentIndex(port);
}

bool Form_com_select::openMainPort(int port) {
    SerialPort* main = KD7M::controls().mainPort;
    // Each step runs only when the one before it succeeded; a missing port control gives false.
    return main && main->setSettings("115200,n,8,1") && main->setCommPort(port) && main->setPortOpen(true);
}

void Form_com_select::Command_OK_Click() {
    LinkState& link = KD7M::linkState();
    SerialPort* main = KD7M::controls().mainPort;
    link.SelectedPort = Combo_com_select->currentIndex();
    // The port is closed first so its settings and number can change.
    if (main && main->portOpen()) main->setPortOpen(false);
    // Choosing NONE tries port 0. A failed open leaves the dialog shown, stores nothing and keeps
    // polling off.
    if (!openMainPort(link.SelectedPort)) {
        Prompts::message("Invalid Port !", Prompts::Buttons::Ok, Prompts::Icon::Critical, "Com Port Error");
        return;
    }
    // The port and checksum choice are stored only after the first open worked.
    SettingsStore::set(SettingsKeys::CommSection, SettingsKeys::UsbPort, QString::number(link.SelectedPort));
    link.ChecksumDisabled = Check_USB_checksum_disabled->isChecked();
    SettingsStore::set(SettingsKeys::CommSection, SettingsKeys::ChecksumDisabled,
                       link.ChecksumDisabled ? "1" : "0");
    // The second open also turns handshaking off and RTS low. If it fails, the stored choices stay
    // but polling remains off and the dialog stays shown.
    main->setPortOpen(false);
    const bool reopened = openMainPort(link.SelectedPort) &&
                          main->setHandshaking(SerialPort::Handshaking::None) && main->setRTSEnable(false);
    if (!reopened) {
        Prompts::message("Invalid Port !", Prompts::Buttons::Ok, Prompts::Icon::Critical, "Com Port Error");
        return;
    }
    main->setRThreshold(1);
    // Polling starts only here, after both opens worked; until then the main window's tick holds
    // off.
    link.LivePollingEnabled = true;
    hide();
}

void Form_com_select::Command_cancel_Click() {
    // One event turn runs before the program ends.
    EventWait::yieldOnce();
    ProgramExit::endNow(0);
}

void Form_com_select::closeEvent(QCloseEvent* event) {
    // The close box only ends the wait: no port is opened and polling stays off.
    event->ignore();
    hide();
}

void Form_com_select::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press OK, whichever widget has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Command_OK->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
