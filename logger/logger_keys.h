#pragma once

#include <QDir>
#include <QString>

// The data logger's settings: two sections whose names differ by an underscore.
namespace LoggerKeys {

inline const QString FileSection = QStringLiteral("Log_Setting");
inline const QString Filename = QStringLiteral("Filename");
inline const QString SampleSection = QStringLiteral("LogSetting");
inline const QString SampleTime = QStringLiteral("SampleTime");
inline const QString DefaultSampleTime = QStringLiteral("5");

inline QString defaultFilename() { return QDir::homePath() + QStringLiteral("/test1.xlsx"); }

}  // namespace LoggerKeys
