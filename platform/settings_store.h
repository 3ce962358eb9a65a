#pragma once

#include <QString>

// The per-user settings of the program, addressed by section and key and
// holding texts. Stored as an INI file under the program's name; tests and the
// demo run point it at a folder of their own.
namespace SettingsStore {

QString get(const QString& section, const QString& key, const QString& defaultValue);
void set(const QString& section, const QString& key, const QString& value);
bool contains(const QString& section, const QString& key);

// Uses <folder>/KD7M.ini from now on; an empty folder returns to the user's
// own settings location.
void setFolder(const QString& folder);
QString filePath();

}  // namespace SettingsStore
