#pragma once

#include <QString>

// The defaults file that ships beside the program (kd7m_defaults.ini in the
// program's folder). It holds the values of settings that must not be built
// into the code, such as access codes; a value in the user's settings store
// takes precedence.
namespace ShippedDefaults {

inline const QString FileName = QStringLiteral("kd7m_defaults.ini");

// The shipped value; empty when the file or the key is missing.
QString value(const QString& section, const QString& key);

// The settings store's value, or the shipped value when the store has none.
QString get(const QString& section, const QString& key);

// Reads the defaults file from <folder> from now on; an empty folder returns to
// the program's folder.
void setFolder(const QString& folder);
QString filePath();

}  // namespace ShippedDefaults
