#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "link/meter_units.h"
#include "platform/spreadsheet/sheet_table_model.h"
#include "platform/spreadsheet/sheet_window.h"
#include "platform/spreadsheet/worksheet.h"
#include "reports/report_engine.h"
#include "tests/support/scripted_prompts.h"
#include "tests/verification/verification_fixture.h"
#include "verification/verification_certificate.h"
#include "verification/verification_windows.h"

namespace {

QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The spreadsheet windows left on the screen for the user.
QList<Spreadsheet::SheetWindow*> sheetWindows() {
    QList<Spreadsheet::SheetWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Spreadsheet::SheetWindow*>(w); window && window->isVisible())
            found << window;
    return found;
}

class CertificateTest : public VerificationTest {
  protected:
    void SetUp() override {
        VerificationTest::SetUp();
        Timer_wait::resetUnits();
        Timer_wait::units().CurrentFlowUnit = "SCFM";
        link().LivePollingEnabled = true;
        VerificationWindows::install(*mainWindow);
    }

    void TearDown() override {
        for (Spreadsheet::SheetWindow* window : sheetWindows()) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Reports::SetReportTemplateFolder({});
        QDir::setCurrent(startFolder);
        VerificationTest::TearDown();
    }

    // A passing verification recorded in the log, as the window leaves it.
    Form_Zero_check& verified() {
        meter.setValue("Verify steps", "1");
        Form_Zero_check& w = openWindow();
        w.Text_performed_by->setText("Ann Lee");
        w.Text_meter_tag->setText("FT-101");
        w.Zero_Check_Verify();
        meter.clearRequests();
        return w;
    }

    QString pdfIn(const QString& folder, const QString& serial = "31C-04127") const {
        return QDir(folder).filePath(serial + "_Verimo_Cert.pdf");
    }

    RecordingViewer viewer;
    const QString startFolder = QDir::currentPath();
};

}  // namespace

TEST_F(CertificateTest, ViewCertificateWritesThePdfBesideTheLogAndOpensIt) {
    const QString templatePath = Reports::ReportTemplatePath(VerificationCertificate::TemplateFile);
    const QByteArray templateBefore = fileHash(templatePath);
    Form_Zero_check& w = verified();
    w.Command_certificate->click();

    const QString pdf = pdfIn(logDir.path());
    EXPECT_EQ(viewer.opened, QStringList{pdf});
    const QString text = pdfText(pdf);
    const QString date = QLocale().toString(QDate(2026, 3, 2), "MMMM dd yyyy");
    for (const QString& expected : {QString("31C-04127"), date, QString("14:05:09"), QString("Ann Lee"),
                                    QString("FT-101"), QString("Pass"), QString("Gas Select:")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(fileHash(templatePath), templateBefore);
    EXPECT_TRUE(sheetWindows().isEmpty());
    // The certificate leaves polling on and sends no access code.
    EXPECT_TRUE(link().LivePollingEnabled);
    for (const std::string& request : script()) EXPECT_NE(request.substr(0, 4), "S 24") << request;
}

TEST_F(CertificateTest, ANameFromTheSerialNumberStaysInTheLogsFolder) {
    meter.setValue("R 34", "../up/31C");
    VerificationCertificate::Command_validation_log_Click();
    EXPECT_EQ(viewer.opened, QStringList{logDir.filePath(".._up_31C_Verimo_Cert.pdf")});
}

TEST_F(CertificateTest, WithoutASerialNumberNoCertificateIsMade) {
    using Fault = MeterEmulator::Fault;
    Form_Zero_check& w = verified();
    const std::pair<const char*, std::function<void()>> noSerial[] = {
        {"silent", [this] { meter.setFaultFor("R 34", Fault::Silent); }},
        {"garbled", [this] { meter.setFaultFor("R 34", Fault::BadChecksum); }},
        {"no value", [this] { meter.setFaultFor("R 34", Fault::NoValue); }},
        {"blank", [this] { meter.setValue("R 34", "   "); }},
    };
    for (const auto& [kind, fault] : noSerial) {
        fault();
        ScriptedPrompts prompts;
        prompts.answerMessage(
            "The meter did not give its serial number (register 34), so no certificate was made");
        w.Command_certificate->click();
        EXPECT_TRUE(prompts.allAnswered()) << kind;
        EXPECT_TRUE(viewer.opened.isEmpty()) << kind;
        EXPECT_TRUE(QDir(logDir.path()).entryList({"*.pdf"}).isEmpty()) << kind;
        EXPECT_TRUE(sheetWindows().isEmpty()) << kind;
        meter.setFaultFor("R 34", Fault::None);
        meter.setValue("R 34", "31C-04127");
    }
    // A serial number that comes late is still the meter's.
    meter.setFaultFor("R 34", Fault::Late);
    w.Command_certificate->click();
    EXPECT_EQ(viewer.opened, QStringList{pdfIn(logDir.path())});
    EXPECT_TRUE(pdfText(pdfIn(logDir.path())).contains("Ann Lee"));
}

TEST_F(CertificateTest, ASerialNumberWithAControlCharacterFindsTheRecordTheRunWrote) {
    for (const char* serial : {"31C\t04127",
                               "31C\x01"
                               "04127"}) {
        meter.setValue("R 34", serial);
        Form_Zero_check& w = verified();
        w.Command_certificate->click();
        ASSERT_EQ(viewer.opened.size(), 1) << serial;
        const QString pdf = viewer.opened.first();
        EXPECT_EQ(pdf, logDir.filePath("31C_04127_Verimo_Cert.pdf"));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains("14:05:09")) << text.toStdString();
        EXPECT_TRUE(text.contains("Ann Lee"));
        viewer.opened.clear();
        delete form.data();
        QFile::remove(Globals::flags().VerificationLogPath);
    }
}

TEST_F(CertificateTest, APdfThatNoProgramCanShowIsNamedToTheUser) {
    Form_Zero_check& w = verified();
    viewer.starts = false;
    const QString pdf = pdfIn(logDir.path());
    ScriptedPrompts prompts;
    prompts.answerMessage("The PDF file was written to " + pdf +
                          ", but no program could be started to show it.");
    w.Command_certificate->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(pdfText(pdf).contains("Ann Lee"));
    EXPECT_TRUE(sheetWindows().isEmpty());
}

TEST_F(CertificateTest, AClickOnViewCertificateWhileTheCertificateIsMadeIsIgnored) {
    Form_Zero_check& w = verified();
    int clicksDuringRun = 0;
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        ++clicksDuringRun;
        w.Command_certificate->click();
    });
    again.start(0);
    w.Command_certificate->click();
    again.stop();
    EXPECT_GT(clicksDuringRun, 0);
    EXPECT_EQ(viewer.opened, QStringList{pdfIn(logDir.path())});
    const std::vector<std::string> s = script();
    EXPECT_EQ(std::count(s.begin(), s.end(), "R 034"), 1);
    w.Command_certificate->click();
    EXPECT_EQ(viewer.opened.size(), 2);
}

TEST_F(CertificateTest, ABareLogFileNamePutsThePdfInTheFolderTheLogIsWrittenTo) {
    QDir::setCurrent(logDir.path());
    useLog("Verimo_log.txt");
    VerificationCertificate::Command_validation_log_Click();
    EXPECT_EQ(viewer.opened, QStringList{pdfIn(logDir.path())});
    EXPECT_TRUE(QFile::exists(pdfIn(logDir.path())));
}

TEST_F(CertificateTest, AMissingTemplateOrAWrongSheetPasswordIsReported) {
    QTemporaryDir empty;
    Reports::SetReportTemplateFolder(empty.path());
    {
        ScriptedPrompts prompts;
        prompts.answerMessage("Error while creating Verimo certificate: ");
        VerificationCertificate::Command_validation_log_Click();
    }
    Reports::SetReportTemplateFolder({});
    SettingsStore::set("Access", "WorksheetPassword", "not the password");
    {
        ScriptedPrompts prompts;
        prompts.answerMessage("Error while creating Verimo certificate: ");
        VerificationCertificate::Command_validation_log_Click();
    }
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(sheetWindows().isEmpty());
}

TEST_F(CertificateTest, AnEarlierPdfThatCannotBeReplacedIsLeftAlone) {
    // A folder in the place of the PDF cannot be removed, as an open file cannot on other systems.
    const QString pdf = pdfIn(logDir.path());
    ASSERT_TRUE(QDir().mkpath(pdf + "/inside"));
    ScriptedPrompts prompts;
    prompts.answerMessage("Certificate file is currently open, please close to overwrite it.");
    VerificationCertificate::Command_validation_log_Click();
    EXPECT_TRUE(QDir(pdf + "/inside").exists());
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_TRUE(sheetWindows().isEmpty());
}

TEST_F(CertificateTest, AFailedExportOffersTheFilledCertificate) {
    useLog(logDir.filePath("missing/Verimo_log.txt"));
    {
        ScriptedPrompts prompts;
        prompts.answerMessage("Error Detected in trying to created PDF, Do you want to view as Excel?",
                              Prompts::Answer::No);
        VerificationCertificate::Command_validation_log_Click();
        EXPECT_TRUE(sheetWindows().isEmpty());
    }
    ScriptedPrompts prompts;
    prompts.answerMessage("Error Detected in trying to created PDF", Prompts::Answer::Yes);
    VerificationCertificate::Command_validation_log_Click();
    ASSERT_EQ(sheetWindows().size(), 1);
    const Spreadsheet::WorksheetPtr sheet = sheetWindows().first()->model()->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(13, 4), "31C-04127");
    EXPECT_EQ(sheet->text(9, 3), "----");
    EXPECT_FALSE(sheet->isProtected());
    EXPECT_TRUE(viewer.opened.isEmpty());
}
