#pragma once

#include <QStringList>
#include <QTemporaryDir>

// A settings store of the test's own in a temporary folder, with no system
// serial devices: ports are only those the test maps to a device.
class TempSettings {
  public:
    TempSettings();
    ~TempSettings();
    QString folder() const { return dir_.path(); }
    QString iniPath() const;
    // Port number N stands for `device` from now on.
    void mapPort(int number, const QString& device);

  private:
    QTemporaryDir dir_;
};
