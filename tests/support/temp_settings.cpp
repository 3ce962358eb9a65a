/*
 * Points the settings store at a temporary folder for this object's lifetime and empties the
 * system device list, so ports come from the DeviceN keys mapPort writes.
 */
#include "tests/support/temp_settings.h"

#include "platform/serial_port.h"
#include "platform/settings_store.h"

TempSettings::TempSettings() {
    SettingsStore::setFolder(dir_.path());
    SerialPort::setSystemDeviceLister([] { return QStringList(); });
}

// The body runs before dir_ is destroyed, so the store leaves the folder before the folder is
// removed.
TempSettings::~TempSettings() { SettingsStore::setFolder({}); }

QString TempSettings::iniPath() const { return SettingsStore::filePath(); }

void TempSettings::mapPort(int number, const QString& device) {
    SettingsStore::set("Comm Settings", "Device" + QString::number(number), device);
}
