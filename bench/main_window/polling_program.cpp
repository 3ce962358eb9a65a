// The program as it starts, with the port dialog's OK pressed once the search
// has found the meter; then the main window polls until it is stopped.
#include <QApplication>
#include <QTimer>

#include "main_window/form_com_select.h"
#include "main_window/form_main.h"
#include "platform/settings_store.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KD7M");
    if (argc > 1) SettingsStore::setFolder(QString::fromLocal8Bit(argv[1]));
    Form_main window;
    QTimer pressOk;
    QObject::connect(&pressOk, &QTimer::timeout, [&window, &pressOk] {
        Form_com_select& dialog = window.comSelect();
        if (dialog.isVisible() && dialog.loaded()) {
            pressOk.stop();
            dialog.Command_OK_Click();
        }
    });
    pressOk.start(20);
    window.Form_Load();
    window.show();
    return app.exec();
}
