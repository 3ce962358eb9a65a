/*
 * Each code is read from the shipped defaults under the Access section. matches refuses an empty
 * code, so a code absent from the defaults never grants anything.
 */
#include "main_window/access_codes.h"

#include "platform/shipped_defaults.h"

namespace AccessCodes {

QString ServiceAccessCode() { return ShippedDefaults::get(Section, ServiceAccessCodeKey); }
QString ReportAccessCode() { return ShippedDefaults::get(Section, ReportAccessCodeKey); }
QString KFactorUnlockCode() { return ShippedDefaults::get(Section, KFactorUnlockCodeKey); }
QString LevelOneCode() { return ShippedDefaults::get(Section, LevelOneCodeKey); }
QString WorksheetPassword() { return ShippedDefaults::get(Section, WorksheetPasswordKey); }

bool matches(const QString& text, const QString& code) { return !code.isEmpty() && text == code; }

}  // namespace AccessCodes
