#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <optional>

// Files the user names, such as the verification log or a saved
// configuration, are taken only when they are regular files of a size that
// such a file can have: a FIFO would hold the open or the read for good, a
// device would pour out or swallow bytes without end, a huge file would take
// the memory. Nothing waits for a FIFO's writer, and nothing is read past the
// bound, also when the file grows or is swapped while it is read.
namespace RegularFile {

enum class Problem {
    None,
    Missing,     // no file of that name
    NotRegular,  // a folder, a FIFO, a device
    TooLarge,    // more than the bound
    Failed,      // the system refused the open or the read
};

struct Outcome {
    Problem problem = Problem::None;
    QString error;  // the system's reason, for Failed
};

// Opens the file at `path` with the POSIX open flags `flags` (O_RDONLY, or
// O_WRONLY with O_APPEND and O_CREAT) into `file`, and keeps it open only when
// it is a regular file of at most `maxBytes`.
Outcome open(QFile& file, const QString& path, int flags, qint64 maxBytes);

struct Contents {
    std::optional<QByteArray> bytes;  // the whole file; nothing when refused
    Outcome outcome;
};

// The whole file at `path` when it is a regular file of at most `maxBytes`.
Contents read(const QString& path, qint64 maxBytes);

}  // namespace RegularFile
