#pragma once

#include <QWidget>

#include "platform/serial_port.h"

// The register browser. At start-up it is created without being shown: the
// port search runs on its serial-port control.
class Form1 : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(QWidget* parent = nullptr);

    SerialPort MSComm1;

    // The one browser of the run, created on first use and destroyed when the
    // run ends (the application's aboutToQuit), before the application object.
    static Form1& instance();
    static void destroyInstance();
};
