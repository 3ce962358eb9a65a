#pragma once

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "platform/serial_port.h"

class Form_com_select;

// The program's start-up window. It owns the meter's port and the link's
// timers for the whole run.
class Form_main : public QWidget {
    Q_OBJECT
public:
    explicit Form_main(QWidget* parent = nullptr);
    ~Form_main() override;

    // Prepares the meter's port, shows the port dialog and waits until it is hidden.
    void Form_Load();

    Form_com_select& comSelect();

    SerialPort MSComm1;
    QTimer Timer1;      // reply time-out
    QTimer Timer_wait;  // delay timer of every pause
    QLineEdit* Text_comm_error = nullptr;

private:
    void runPortDialog();

    Form_com_select* comSelect_ = nullptr;
};
