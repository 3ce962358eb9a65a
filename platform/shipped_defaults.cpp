/*
 * Reads kd7m_defaults.ini from the executable's folder, or from the folder given to setFolder,
 * opening the file afresh for each value. get asks the user's settings store first.
 */
#include "platform/shipped_defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include "platform/settings_store.h"

namespace ShippedDefaults {
namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

QString filePath() {
    const QString folder =
        folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
    return QDir(folder).filePath(FileName);
}

void setFolder(const QString& folder) { folderOverride() = folder; }

QString value(const QString& section, const QString& key) {
    const QSettings file(filePath(), QSettings::IniFormat);
    return file.value(section + "/" + key).toString();
}

QString get(const QString& section, const QString& key) {
    // contains decides, not an empty result, so a value stored as empty in the settings store
    // still hides the shipped one.
    if (SettingsStore::contains(section, key)) return SettingsStore::get(section, key, {});
    return value(section, key);
}

}  // namespace ShippedDefaults
