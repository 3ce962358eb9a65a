#pragma once

#include <QString>

namespace KD7M {

// The meter's software version text (register 23 after its echo), "" without a reply.
QString ReadSoftwareVersion();

// True when the version text contains `text`, case and all.
bool MeterVersionContains(const QString& text);

// The whole version number after the first "V" or "v" ("Q32x V6.10" gives 6),
// halves rounded to even; 0 when there is none or no reply.
qint16 GetSoftwareVersionNumber();

}  // namespace KD7M
