#include "main_window/form_main.h"

#include "link/kd7m.h"
#include "link/timer_wait.h"
#include "main_window/form_com_select.h"
#include "platform/event_wait.h"
#include "platform/prompts.h"

Form_main::Form_main(QWidget* parent) : QWidget(parent) {
    setWindowTitle(Prompts::programTitle());
    Text_comm_error = new QLineEdit(this);
    Text_comm_error->setText("No comm errors\n");
    Text_comm_error->setVisible(false);
    Text_comm_error->setEnabled(false);

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [] { KD7M::OnReplyTimeout(); });
    connect(&Timer_wait, &QTimer::timeout, this, [] { Timer_wait::OnDelayTimer(); });
    connect(&MSComm1, &SerialPort::onComm, this, [this] { KD7M::CollectReply(MSComm1); });
    KD7M::bindControls({&MSComm1, &Timer1, &Timer_wait, Text_comm_error});
}

Form_main::~Form_main() {
    if (KD7M::controls().mainPort == &MSComm1) KD7M::bindControls({});
    MSComm1.setPortOpen(false);
}

Form_com_select& Form_main::comSelect() {
    if (!comSelect_) comSelect_ = new Form_com_select(this);
    return *comSelect_;
}

void Form_main::Form_Load() { runPortDialog(); }

void Form_main::runPortDialog() {
    if (MSComm1.portOpen()) MSComm1.setPortOpen(false);
    MSComm1.setSettings("9600,n,8,1");
    Form_com_select& dialog = comSelect();
    dialog.showAndLoad();
    QPointer<Form_com_select> guard(&dialog);
    while (guard && guard->isVisible()) EventWait::yieldOnce();
}
