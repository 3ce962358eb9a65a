#pragma once

#include <QString>

// Sections and keys of the settings store that the link uses.
namespace SettingsKeys {

inline const QString CommSection = QStringLiteral("Comm Settings");
inline const QString UsbPort = QStringLiteral("USBPort");
inline const QString ChecksumDisabled = QStringLiteral("checksum_disabled");

}  // namespace SettingsKeys
