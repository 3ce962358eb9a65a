#include "register_browser/form1.h"

#include <QCoreApplication>
#include <memory>

#include "link/kd7m.h"
#include "link/startup_tables.h"

namespace {
std::unique_ptr<Form1>& theForm() {
    static std::unique_ptr<Form1> form;
    return form;
}
}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Form Entry");
    // The browser's load names slot 25 of the shared unit lists; the start-up
    // tables, built later, leave that slot as it is.
    Globals::WriteBrowserUnitSlots();
    MSComm1.setRThreshold(1);
    connect(&MSComm1, &SerialPort::onComm, this, [this] { KD7M::CollectReply(MSComm1); });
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
