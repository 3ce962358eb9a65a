#pragma once

#include <QString>

// Where the verification log path is kept in the settings store.
namespace KorvoKeys {

inline const QString Section = QStringLiteral("Korvo");
inline const QString Filename = QStringLiteral("Filename");

}  // namespace KorvoKeys
