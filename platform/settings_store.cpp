/*
 * Each call opens the INI file afresh through a new QSettings and drops it on return, so every
 * read sees the file as it stands, and set writes through at once with sync. The file is
 * KD7M/KD7M.ini under the generic config location, or KD7M.ini directly in the folder given to
 * setFolder.
 */
#include "platform/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace SettingsStore {
namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

std::unique_ptr<QSettings> open() { return std::make_unique<QSettings>(filePath(), QSettings::IniFormat); }

// The section becomes the INI group: section "Comm Settings" with key "Device1" is key Device1
// under [Comm Settings].
QString fullKey(const QString& section, const QString& key) { return section + "/" + key; }

}  // namespace

QString filePath() {
    if (!folderOverride().isEmpty()) return QDir(folderOverride()).filePath("KD7M.ini");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath("KD7M/KD7M.ini");
}

void setFolder(const QString& folder) { folderOverride() = folder; }

QString get(const QString& section, const QString& key, const QString& defaultValue) {
    return open()->value(fullKey(section, key), defaultValue).toString();
}

void set(const QString& section, const QString& key, const QString& value) {
    auto settings = open();
    settings->setValue(fullKey(section, key), value);
    settings->sync();
}

bool contains(const QString& section, const QString& key) { return open()->contains(fullKey(section, key)); }

}  // namespace SettingsStore
