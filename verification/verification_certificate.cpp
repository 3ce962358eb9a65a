/*
 * Makes the certificate for the serial number the meter reports. It opens the report template,
 * unprotects it and writes the cells built from the log line found for that serial. It then
 * exports the range as a PDF beside the log and opens it. Each failure reaches the user as a
 * message, and the instance quits without saving unless the user keeps the filled sheet after a
 * failed export. While one run is marked through `making`, a second click returns at once.
 */
#include "verification/verification_certificate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "link/globals_state.h"
#include "main_window/access_codes.h"
#include "platform/prompts.h"
#include "platform/running_mark.h"
#include "platform/spreadsheet/worksheet.h"
#include "reports/report_engine.h"
#include "verification/certificate_content.h"

namespace VerificationCertificate {
namespace {

using Spreadsheet::Status;

const QString CreateFailed = QStringLiteral("Error while creating Verimo certificate: ");
const QString PdfStillOpen =
    QStringLiteral("Certificate file is currently open, please close to overwrite it.");
const QString ExportFailed =
    QStringLiteral("Error Detected in trying to created PDF, Do you want to view as Excel?");
const QString NoSerialNumber = QStringLiteral(
    "The meter did not give its serial number (register 34), so no certificate was made: a certificate "
    "must name the meter it was made for.");

// Cells can only be written once the sheet is unprotected. A non-empty refusal from the log lookup
// becomes the failure text, and the first cell that cannot be written stops the filling and
// returns its status.
Status fillCertificate(Reports::ReportRun& run, const QString& serial) {
    if (Status unprotected = run.worksheet->unprotect(AccessCodes::WorksheetPassword()); !unprotected)
        return unprotected;
    const CertificateContent::LogLookup log =
        CertificateContent::FindLogLine(Globals::flags().VerificationLogPath, serial);
    if (!log.refusal.isEmpty()) return Status::failure(log.refusal);
    for (const CertificateContent::Cell& cell : CertificateContent::ReadCells(serial, log.line))
        if (Status written = run.cell(cell.reference).setValue(cell.text); !written) return written;
    return {};
}

// The filled template is never saved: the instance quits and drops it.
void closeCertificate(Reports::ReportRun& run) {
    (void)run.worksheet->protect(AccessCodes::WorksheetPassword());
    // Alerts go off before quitting so that the instance does not ask about saving the filled,
    // unsaved template.
    run.application->setDisplayAlerts(false);
    run.application->quit();
}

// Exports the certificate and shows it; after a failed export the user may
// keep the filled sheet open instead.
void publish(Reports::ReportRun& run, const QString& pdf) {
    if (!Reports::ExportRangeAsPdf(run, ExportRange, pdf)) {
        // Yes returns without closing, so the instance keeps running; No closes it exactly as
        // after a successful export.
        if (Prompts::message(ExportFailed, Prompts::Buttons::YesNo) == Prompts::Answer::Yes) {
            // Let go while visible, the instance leaves its window with the filled certificate to the user.
            run.application->setVisible(true);
            return;
        }
        closeCertificate(run);
        return;
    }
    // The PDF is opened before the instance quits, but the note that it did not open is shown only
    // after quitting.
    const bool opened = Reports::OpenPdfForUser(pdf);
    closeCertificate(run);
    if (!opened) Reports::TellPdfNotOpened(pdf);
}

void makeCertificate() {
    const std::optional<QString> serial = CertificateContent::ReadSerialNumber();
    // Without a serial nothing is opened, since the serial both picks the log line and names the
    // PDF.
    if (!serial) {
        Prompts::message(NoSerialNumber);
        return;
    }
    Reports::ReportRun run;
    Status made = Reports::OpenReportTemplate(run, TemplateFile, SheetName, false);
    // Filling runs only when the template opened; either failure reaches the user through the same
    // message with its error text.
    if (made) made = fillCertificate(run, *serial);
    if (!made) {
        Prompts::message(CreateFailed + made.error());
        return;
    }
    const QString pdf = PdfPath(Globals::flags().VerificationLogPath, *serial);
    // An existing PDF must be removed before exporting. When it cannot be removed, the filled
    // instance is closed and no export is tried.
    if (QFileInfo::exists(pdf) && !QFile::remove(pdf)) {
        Prompts::message(PdfStillOpen);
        closeCertificate(run);
        return;
    }
    publish(run, pdf);
}

}  // namespace

QString PdfPath(const QString& logPath, const QString& serial) {
    QString name = serial;
    // Example: log "C:/Logs/v.txt" and serial "AB/12" give "AB_12" followed by the suffix, in
    // "C:/Logs".
    for (QChar& c : name)
        if (c == u'/' || c.category() == QChar::Other_Control) c = u'_';
    return QDir(QFileInfo(logPath).absolutePath()).filePath(name + QStringLiteral("_Verimo_Cert.pdf"));
}

void Command_validation_log_Click() {
    // A second click while the first certificate waits for the meter or the PDF makes no second one.
    static bool making = false;
    if (making) return;
    RunningMark run(making);
    makeCertificate();
}

}  // namespace VerificationCertificate
