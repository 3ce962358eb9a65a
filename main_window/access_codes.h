#pragma once

#include <QString>

// The access codes that the program sends or compares, and the certificate's
// worksheet password. They are settings (section "Access"); their shipped
// values come from the defaults file beside the program, never from the code.
// None of them is ever shown or traced in clear.
namespace AccessCodes {

inline const QString Section = QStringLiteral("Access");

inline const QString ServiceAccessCodeKey = QStringLiteral("ServiceAccessCode");
inline const QString ReportAccessCodeKey = QStringLiteral("ReportAccessCode");
inline const QString KFactorUnlockCodeKey = QStringLiteral("KFactorUnlockCode");
inline const QString LevelOneCodeKey = QStringLiteral("LevelOneCode");
inline const QString WorksheetPasswordKey = QStringLiteral("WorksheetPassword");

// The code the program itself logs in with (Exit, simulation, K-factor table).
QString ServiceAccessCode();
// The code the log reports log in with.
QString ReportAccessCode();
// A typed password equal to it allows the K-factor table and logs in with the service code.
QString KFactorUnlockCode();
// A typed password equal to it shows password level 1.
QString LevelOneCode();
QString WorksheetPassword();

// True only for a non-empty code equal to the text: a code missing from the
// settings never matches anything.
bool matches(const QString& text, const QString& code);

}  // namespace AccessCodes
