#include "verification/verification_log.h"

#include <QDir>
#include <QFile>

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
    QFile file(path);
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    QByteArray bytes;
    if (isNew) bytes += scrambledLine(HeaderText());
    bytes += scrambledLine(RecordLine(record));
    return writeAll(file, bytes);
}

std::optional<QStringList> ReadLines(const QString& path) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    text.replace(LineEnd, QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n')) text.chop(1);
    if (text.isEmpty()) return QStringList();
    QStringList lines;
    for (const QString& line : text.split(u'\n')) lines << Globals::UnscrambleText(line);
    return lines;
}

QString DefaultPath() { return QDir::homePath() + QStringLiteral("/Documents/Verimo_log.txt"); }

QString ReadStoredPath() {
    const QString stored = SettingsStore::get(KorvoKeys::Section, KorvoKeys::Filename, DefaultPath());
    return stored.isEmpty() ? DefaultPath() : stored;
}

void StorePath(const QString& path) { SettingsStore::set(KorvoKeys::Section, KorvoKeys::Filename, path); }

}  // namespace VerificationLog
