#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <utility>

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
// exist. False when the file could not be written, and when it is not a
// regular file or the record would take it over MaxFileBytes: the readers
// refuse such a file, so a record added to it would never be seen.
bool Append(const QString& path, const VerificationLogRecord& record);

// A log grows by one short line a run: years of use stay far below this. A
// larger file is not a log and is not read.
inline constexpr qint64 MaxFileBytes = 16 << 20;

// The unscrambled text of a log; its lines are views into it, so that a file
// of millions of short lines costs no more than its text.
class LogLines {
  public:
    explicit LogLines(QString text) : text_(std::move(text)) {}

    // Calls `visit` with each line, first to last, without its line end (CR
    // LF, a CR or a LF). A line end at the end of the text ends the last line.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        const QStringView text(text_);
        for (qsizetype at = 0; at < text.size();) {
            qsizetype end = at;
            while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
            visit(text.mid(at, end - at));
            const bool crLf = end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n';
            at = end + (crLf ? 2 : 1);
        }
    }

  private:
    QString text_;
};

struct ReadResult {
    // Every line of the file, unscrambled; nothing when there is no such file,
    // it cannot be read, or it was refused.
    std::optional<LogLines> lines;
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
