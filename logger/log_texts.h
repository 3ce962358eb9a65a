#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <span>

namespace LogRecorder {

// A parameter as the grid and the workbook name it: its register name, " [",
// the unit text its unit kind gives (empty for kinds without one) and "]".
QString displayName(int reg);

// The date-time as a row's cell shows it: "m/d/yy h:mm:ss".
inline const QString CellDateFormat = QStringLiteral("m/d/yy h:mm:ss");

// One on-screen line: the time as "m/d/yy hh:mm:ss", then each value in the
// pattern "0.0" (nothing for a value not read yet), each followed by two
// blanks, ended by CR LF.
QString screenLine(const QDateTime& time, std::span<const std::optional<double>> values);

}  // namespace LogRecorder
