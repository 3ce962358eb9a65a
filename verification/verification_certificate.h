#pragma once

#include <QString>

// The verification certificate: the template beside the program filled with
// the meter's latest verification from the log and with its identity and main
// settings, exported as a PDF into the log's folder and opened for the user.
namespace VerificationCertificate {

inline const QString TemplateFile = QStringLiteral("Verimo_certificate.xls");
inline const QString SheetName = QStringLiteral("Verimo Certificate");
inline const QString ExportRange = QStringLiteral("A1:H53");

// The folder the log lies in (also for a bare file name), the serial number
// with every "/" or control character made "_" so that the name stays in that
// folder, and "_Verimo_Cert.pdf".
QString PdfPath(const QString& logPath, const QString& serial);

// The main window's certificate operation, run by the verification window.
void Command_validation_log_Click();

}  // namespace VerificationCertificate
