/*
 * Helpers for the configuration file. They turn the register list into numbers, remember the last
 * file path in the settings store, check one saved line and derive its write and read-back
 * requests, and compare a read-back value with the file's value.
 */
#include "configuration/config_file.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>

#include "link/typed_requests.h"
#include "platform/settings_store.h"

namespace ConfigFile {

QList<int> registers(const QString& list) {
    QList<int> result;
    // Each item is trimmed and passed to toInt, so "022" gives 22 and an item that is not a number
    // gives 0.
    for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) result.append(item.trimmed().toInt());
    return result;
}

QString storedFileName() {
    const QString fallback = QDir::homePath() + QStringLiteral("/Documents/config.txt");
    const QString stored = SettingsStore::get(SettingsSection, FileNameKey, fallback);
    // An empty stored name also falls back to the default, not only a missing one.
    return stored.isEmpty() ? fallback : stored;
}

void storeFileName(const QString& path) { SettingsStore::set(SettingsSection, FileNameKey, path); }

std::optional<RecallLine> parseLine(const QString& line, const QList<int>& allowed) {
    // The register group takes 0 or 1 to 999 without leading zeros, so "R 022 5" is refused.
    // DotMatchesEverything lets the value capture a line break, so the checks below can see it and
    // refuse the line.
    static const QRegularExpression shape(QStringLiteral("^R ([1-9][0-9]{0,2}|0) (.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(line);
    if (!match.hasMatch()) return std::nullopt;
    const int reg = match.captured(1).toInt();
    const QString value = match.captured(2);
    if (!allowed.contains(reg) || value.trimmed().isEmpty()) return std::nullopt;
    // For "R 22 15", start is "S 22 " and valueAt is 5.
    const QString start = "S " + match.captured(1) + " ";
    // The refusal lets a closing carriage return through; in a file line it is a second line.
    if (value.contains(u'\r') || !TypedRequests::refusal(start, value).isEmpty()) return std::nullopt;
    return RecallLine{start + value, "R " + match.captured(1), int(start.size())};
}

bool readBackMatches(double fileValue, double meterValue) {
    // The relative test below would divide by zero, so a zero file value needs an exact zero.
    if (fileValue == 0) return meterValue == 0;
    // Example: a file value of 100 accepts read-backs from 99 to 101.
    return std::fabs(fileValue - meterValue) / std::fabs(fileValue) <= 0.01;
}

}  // namespace ConfigFile
