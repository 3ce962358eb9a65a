#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace RegularFile {
namespace {

constexpr qint64 ChunkBytes = 1 << 20;

QIODevice::OpenMode modeOf(int flags) {
    if ((flags & O_ACCMODE) == O_RDONLY) return QIODevice::ReadOnly;
    QIODevice::OpenMode mode = (flags & O_ACCMODE) == O_WRONLY ? QIODevice::WriteOnly : QIODevice::ReadWrite;
    return flags & O_APPEND ? mode | QIODevice::Append : mode;
}

Outcome systemFailure() { return {Problem::Failed, QString::fromLocal8Bit(std::strerror(errno))}; }

}  // namespace

Outcome open(QFile& file, const QString& path, int flags, qint64 maxBytes) {
    // A device is not even opened: opening some of them acts on what they drive.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return {Problem::NotRegular, {}};
    if (!info.exists() && !(flags & O_CREAT)) return {Problem::Missing, {}};
    // The path can be swapped for a FIFO or a device after the look above: the
    // open does not wait for a FIFO's writer or reader, and what it opened is
    // looked at again before a byte goes either way.
    const int handle = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle < 0) return errno == ENOENT ? Outcome{Problem::Missing, {}} : systemFailure();
    struct stat opened {};
    Outcome outcome;
    if (::fstat(handle, &opened) != 0)
        outcome = systemFailure();
    else if (!S_ISREG(opened.st_mode))
        outcome = {Problem::NotRegular, {}};
    else if (opened.st_size > maxBytes)
        outcome = {Problem::TooLarge, {}};
    else if (!file.open(handle, modeOf(flags), QFileDevice::AutoCloseHandle))
        outcome = {Problem::Failed, file.errorString()};
    if (outcome.problem != Problem::None) ::close(handle);
    return outcome;
}

Contents read(const QString& path, qint64 maxBytes) {
    QFile file;
    if (Outcome opened = open(file, path, O_RDONLY, maxBytes); opened.problem != Problem::None)
        return {std::nullopt, std::move(opened)};
    // Read into one buffer of the file's size and a byte more, where the end
    // shows; a file that grows while it is read is read no further than the bound.
    QByteArray bytes(file.size() + 1, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) return {std::nullopt, {Problem::TooLarge, {}}};
            bytes.resize(std::min(maxBytes + 1, got + ChunkBytes));
        }
        const qint64 read = file.read(bytes.data() + got, bytes.size() - got);
        if (read < 0) return {std::nullopt, {Problem::Failed, file.errorString()}};
        if (read == 0) break;
        got += read;
    }
    bytes.truncate(got);
    return {std::move(bytes), {}};
}

}  // namespace RegularFile
