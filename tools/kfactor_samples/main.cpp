// kd7m_kfactor_samples <folder>: the K-factor curve dialog as the program shows
// it against the emulated meter (<folder>/kfactor-dialog.png) and its printout
// as a machine without a printer keeps it (<folder>/kfactor-printout.pdf).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <utility>

#include "configuration/form_cal.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/startup_tables.h"
#include "main_window/form_main.h"
#include "platform/printer.h"
#include "platform/prompts.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

// Yes to keeping the printout as PDF, under the given name.
class KeepAsPdf : public Prompts::Responder {
  public:
    // Answers the prompts of the printout run, without a person.
    explicit KeepAsPdf(QString path) : path_(std::move(path)) {}
    // Each message is echoed to stderr and answered Yes, which accepts keeping the printout as a
    // PDF.
    Prompts::Answer message(const Prompts::Message& m) override {
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return Prompts::Answer::Yes;
    }
    // Input prompts get an empty answer.
    QString input(const Prompts::Input&) override { return {}; }
    // Every file dialog gets the PDF path given at construction.
    QString file(const Prompts::FileDialog&) override { return path_; }

  private:
    QString path_;
};

// Offers no default printer and answers any print on the default with the text "no printer".
class NoPrinter : public Printer::PrinterSystem {
  public:
    QString defaultPrinter() override { return {}; }
    QString printOnDefault(const Printer::Printout&) override { return QStringLiteral("no printer"); }
};

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong arguments, 1 for any failure, 0 when the PDF was written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // This is set before QApplication is built, so drawing works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    // The port can be mapped only after start, because the emulator's device path is known from
    // then on.
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Globals::InitTables();

    Form_main window;
    // Port settings and number are set before the port is opened.
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    window.MSComm1.setPortOpen(true);
    QString reply;
    // Reads register 23 and keeps the reply from its fifth character on as the software version.
    KD7M::SendCommand(QStringLiteral("R 23\r"), reply);
    Globals::flags().MeterSoftwareVersion = reply.mid(4);

    auto* dialog = new Form_cal(&window);
    dialog->Form_Load();
    // Renders the loaded dialog to an image and stops with 1 when the PNG cannot be saved.
    if (!dialog->grab().save(folder.filePath("kfactor-dialog.png"))) return 1;

    KeepAsPdf answers(folder.filePath("kfactor-printout.pdf"));
    // Both hooks point at local objects, so they are installed just around the print and reset to
    // null before those objects go away.
    Prompts::setResponder(&answers);
    NoPrinter printers;
    Printer::setPrinterSystem(&printers);
    dialog->Command_print_Click();
    Printer::setPrinterSystem(nullptr);
    Prompts::setResponder(nullptr);
    // Success is judged only by whether the PDF file now exists.
    return QFile::exists(folder.filePath("kfactor-printout.pdf")) ? 0 : 1;
}
