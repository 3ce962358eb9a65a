/*
 * Builds log lines, scrambles them and appends them, and reads a whole log back. A write puts the
 * optional header and the record, with their CR LF ends, into one UTF-8 buffer and writes it in a
 * single append. A read goes through RegularFile under the same MaxFileBytes bound, then decodes,
 * unscrambles and hands the text to LogLines. The log's path lives in the settings store under the
 * KorvoKeys section and key.
 */
#include "verification/verification_log.h"

#include <fcntl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "main_window/korvo_keys.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "verification/log_scramble.h"

namespace VerificationLog {
namespace {

const QString LineEnd = QStringLiteral("\r\n");

// The line end is added before scrambling; because ScrambleText leaves CR and LF as they are, the
// file still splits into the same lines.
QByteArray scrambledLine(const QString& text) { return Globals::ScrambleText(text + LineEnd).toUtf8(); }

bool writeAll(QFile& file, const QByteArray& bytes) {
    // A short write or a failed flush fails. The file is closed either way, and an error set by
    // closing also fails.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

ReadResult refused(const QString& path, const QString& why) {
    return {std::nullopt, QStringLiteral("The Verimo log %1 %2, so it was not read.").arg(path, why)};
}

ReadResult notAFile(const QString& path) { return refused(path, QStringLiteral("is not a regular file")); }

ReadResult tooLarge(const QString& path) {
    return refused(
        path,
        QStringLiteral("is larger than %1 MB, more than a Verimo log grows to").arg(MaxFileBytes >> 20));
}

}  // namespace

QString HeaderText() {
    return QStringLiteral("Ser.Nb\tDate\tTime\tVerify\tPASS/FAIL\tTemp\tPerform by:\tTAG\tComments") +
           LineEnd + LineEnd;
}

QString CleanField(QString field) {
    for (QChar& c : field)
        if (c.category() == QChar::Other_Control) c = u' ';
    return field;
}

QString RecordLine(const VerificationLogRecord& r) {
    const QStringList fields{r.SerialNumber,   r.TestDate,    r.TestTime, r.VerifyDifference, r.ResultText,
                             r.GasTemperature, r.PerformedBy, r.MeterTag, r.CommentText};
    QStringList cleaned;
    for (const QString& field : fields) cleaned << CleanField(field);
    return cleaned.join(u'\t');
}

bool Append(const QString& path, const VerificationLogRecord& record) {
    QByteArray bytes;
    // The header goes in only when nothing exists at the path, so an existing empty file gets
    // none.
    if (!QFileInfo::exists(path)) bytes += scrambledLine(HeaderText());
    bytes += scrambledLine(RecordLine(record));
    // Only a file that stays within the readers' bound with the record takes it.
    QFile file;
    // Example: a 120-byte write passes a bound of MaxFileBytes minus 120 for what the file may
    // already hold.
    if (RegularFile::open(file, path, O_WRONLY | O_APPEND | O_CREAT, MaxFileBytes - bytes.size()).problem !=
        RegularFile::Problem::None)
        return false;
    return writeAll(file, bytes);
}

ReadResult ReadLines(const QString& path) {
    RegularFile::Contents read = RegularFile::read(path, MaxFileBytes);
    switch (read.outcome.problem) {
        case RegularFile::Problem::None:
            break;
        case RegularFile::Problem::NotRegular:
            return notAFile(path);
        case RegularFile::Problem::TooLarge:
            return tooLarge(path);
        case RegularFile::Problem::Missing:
        // Unlike the two refusals above, these return no lines and no message.
        case RegularFile::Problem::Failed:
            return {};
    }
    QString text = QString::fromUtf8(*read.bytes);
    // The raw bytes are dropped before the unscrambled copy is made, so the two are not held
    // together.
    read.bytes.reset();
    return {LogLines(Globals::UnscrambleText(text)), QString()};
}

QString DefaultPath() { return QDir::homePath() + QStringLiteral("/Documents/Verimo_log.txt"); }

QString ReadStoredPath() {
    const QString stored = SettingsStore::get(KorvoKeys::Section, KorvoKeys::Filename, DefaultPath());
    return stored.isEmpty() ? DefaultPath() : stored;
}

void StorePath(const QString& path) { SettingsStore::set(KorvoKeys::Section, KorvoKeys::Filename, path); }

}  // namespace VerificationLog
