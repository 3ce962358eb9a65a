// kd7m_report_samples <folder>: the four report PDFs and a verification
// certificate as the program makes them against the emulated meter, written to
// <folder>/Documents.
#include <QApplication>
#include <QDateTime>
#include <cstdio>

#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "link/meter_units.h"
#include "link/startup_tables.h"
#include "main_window/form_main.h"
#include "main_window/report_gases.h"
#include "platform/prompts.h"
#include "platform/spreadsheet/pdf_opener.h"
#include "reports/config_report.h"
#include "reports/log_reports.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"
#include "verification/form_zero_check.h"
#include "verification/verification_certificate.h"

namespace {

// The user's answers: the default record range, OK to every message.
class DefaultAnswers : public Prompts::Responder {
  public:
    Prompts::Answer message(const Prompts::Message& m) override {
        std::fprintf(stderr, "%s\n", qPrintable(m.text));
        return Prompts::Answer::Ok;
    }
    QString input(const Prompts::Input& in) override { return in.defaultText; }
    QString file(const Prompts::FileDialog&) override { return {}; }
};

class NoViewer : public Spreadsheet::PdfOpener {
  public:
    bool open(const QString&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", argv[1]);
    qunsetenv("XDG_CONFIG_HOME");
    QApplication app(argc, argv);
    TempSettings settings;
    MeterEmulator meter;
    if (!meter.start()) return 1;
    settings.mapPort(1, QString::fromStdString(meter.devicePath()));
    Globals::InitTables();
    ReportGases::rebuild();
    DefaultAnswers answers;
    Prompts::setResponder(&answers);
    NoViewer viewer;
    Spreadsheet::PdfOpener::install(&viewer);

    Form_main window;
    window.MSComm1.setSettings("115200,n,8,1");
    window.MSComm1.setCommPort(1);
    window.MSComm1.setPortOpen(true);
    QString reply;
    KD7M::SendCommand(QStringLiteral("R 23\r"), reply);
    Globals::flags().MeterSoftwareVersion = reply.mid(4);
    Timer_wait::ReadMeterUnits();
    KD7M::linkState().LivePollingEnabled = true;

    Reports::Command_config_log_Click(window);
    Reports::Display_event_log(window);
    Reports::Display_HXL_log(window);
    Reports::Display_24hrs_log(window);

    // A passing verification recorded in the log beside the reports, then its certificate.
    Form_Zero_check verification(&window);
    // A fixed moment, so that the picture made from it changes only with the certificate.
    verification.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)); };
    verification.Form_Load();
    verification.Text_performed_by->setText(QStringLiteral("J. Field"));
    verification.Text_meter_tag->setText(QStringLiteral("FT-101"));
    verification.Text_comments->setText(QStringLiteral("Yearly check"));
    verification.Zero_Check_Verify();
    VerificationCertificate::Command_validation_log_Click();
    Prompts::setResponder(nullptr);
    Spreadsheet::PdfOpener::install(nullptr);
    return 0;
}
