#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// One line of the verification log: nine TAB-separated fields.
struct VerificationLogRecord {
    QString SerialNumber;
    QString TestDate;          // "mmmm dd yyyy"
    QString TestTime;          // "hh:nn:ss"
    QString VerifyDifference;  // "0.00"
    QString ResultText;
    QString GasTemperature;
    QString PerformedBy;
    QString MeterTag;
    QString CommentText;
};

// The verification log file: created with its header by the first run,
// appended to by every later one, each line scrambled.
namespace VerificationLog {

inline constexpr int FieldCount = 9;

// The header text; written as a line it is followed by two empty lines.
QString HeaderText();
// The record's fields joined by TABs. A TAB or a line break inside a field
// would shift or split the record, so every control character in a field
// becomes a blank.
QString RecordLine(const VerificationLogRecord& record);
// A field as the record holds it: every control character a blank.
QString CleanField(QString field);

// Appends the record, creating the file with the header first when it does not
// exist. False when the file could not be written.
bool Append(const QString& path, const VerificationLogRecord& record);

// A log grows by one short line a run: years of use stay far below this. A
// larger file is not a log and is not read.
inline constexpr qint64 MaxFileBytes = 16 << 20;

struct ReadResult {
    // Every line of the file, unscrambled; nothing when there is no such file,
    // it cannot be read, or it was refused.
    std::optional<QStringList> lines;
    // Why the file was refused before anything of it was read, naming it; empty
    // when it was not refused.
    QString refusal;
};

// Reads the log at `path`. A path that is not a regular file (a folder, a
// FIFO, a device) or a file larger than MaxFileBytes is refused without
// waiting for a writer and without reading past the bound.
ReadResult ReadLines(const QString& path);

// The log path: the stored one, or the default when none (or an empty one) is stored.
QString DefaultPath();
QString ReadStoredPath();
void StorePath(const QString& path);

}  // namespace VerificationLog
