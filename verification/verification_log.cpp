#include "verification/verification_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "main_window/korvo_keys.h"
#include "platform/settings_store.h"
#include "verification/log_scramble.h"

namespace VerificationLog {
namespace {

const QString LineEnd = QStringLiteral("\r\n");

QByteArray scrambledLine(const QString& text) { return Globals::ScrambleText(text + LineEnd).toUtf8(); }

bool writeAll(QFile& file, const QByteArray& bytes) {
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

QStringList unscrambledLines(QString text) {
    text.replace(LineEnd, QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n')) text.chop(1);
    if (text.isEmpty()) return {};
    QStringList lines;
    for (const QString& line : text.split(u'\n')) lines << Globals::UnscrambleText(line);
    return lines;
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
    const bool isNew = !QFileInfo::exists(path);
    // A FIFO without a reader would hold the open for good, and a device
    // would swallow the record: only a regular file takes it.
    const int handle = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0) return false;
    QFile file;
    struct stat opened {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !file.open(handle, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return false;
    }
    QByteArray bytes;
    if (isNew) bytes += scrambledLine(HeaderText());
    bytes += scrambledLine(RecordLine(record));
    return writeAll(file, bytes);
}

ReadResult ReadLines(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    if (!info.isFile()) return notAFile(path);
    if (info.size() > MaxFileBytes) return tooLarge(path);
    // The path can be swapped for a FIFO or a device after the look above: the
    // open does not wait for a FIFO's writer, and what it opened is looked at
    // again before a byte is read.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) return {};
    QFile file;
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        return {};
    }
    struct stat opened {};
    if (::fstat(handle, &opened) != 0) return {};
    if (!S_ISREG(opened.st_mode)) return notAFile(path);
    if (opened.st_size > MaxFileBytes) return tooLarge(path);
    // A file that grows while it is read is read no further than the bound.
    QByteArray bytes;
    while (bytes.size() <= MaxFileBytes) {
        const QByteArray chunk = file.read(std::min<qint64>(1 << 20, MaxFileBytes + 1 - bytes.size()));
        if (chunk.isEmpty()) break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError) return {};
    if (bytes.size() > MaxFileBytes) return tooLarge(path);
    return {unscrambledLines(QString::fromUtf8(bytes)), QString()};
}

QString DefaultPath() { return QDir::homePath() + QStringLiteral("/Documents/Verimo_log.txt"); }

QString ReadStoredPath() {
    const QString stored = SettingsStore::get(KorvoKeys::Section, KorvoKeys::Filename, DefaultPath());
    return stored.isEmpty() ? DefaultPath() : stored;
}

void StorePath(const QString& path) { SettingsStore::set(KorvoKeys::Section, KorvoKeys::Filename, path); }

}  // namespace VerificationLog
