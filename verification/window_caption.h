#pragma once

#include <QString>

// "Meradyn Q31x/Q32x ", the version as major.minor.revision, a blank and the
// window's own caption, as the main window shows its version.
QString VerificationWindowCaption(const QString& designCaption);
