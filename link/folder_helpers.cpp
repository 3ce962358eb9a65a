/*
 * Checks and prepares folders before files are written there. CreateFolderPath tests a path and
 * creates its missing folders one level at a time from the root. CheckFolderWritable asks the user
 * before creating a missing folder, then shows the folder takes a file by creating and deleting a
 * probe. CanWriteToFolder runs the same probe silently. Every probe goes through createProbe,
 * which leaves any file already there untouched.
 */
#include "link/folder_helpers.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <optional>

#include "platform/prompts.h"

namespace {

constexpr QChar Separator = u'/';

// Whether looking the path up worked; a missing path is an answer, not a failure.
bool canListPath(const QString& path) {
    struct stat info {};
    // A stat that succeeds counts as listable, and so does one that fails only because the path or
    // one of its parents is missing; any other errno fails.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return true;
    return errno == ENOENT || errno == ENOTDIR;
}

bool folderExists(const QString& path) { return QFileInfo(path).isDir(); }

bool looksLikeFileName(const QString& path) {
    const qsizetype slash = path.lastIndexOf(Separator);
    const qsizetype dot = path.lastIndexOf(u'.');
    // This needs a dot after the last slash: "/data/log.v2" counts as a file name, but
    // "/data.v2/log" does not.
    return slash >= 0 && dot >= 0 && slash < dot;
}

// Creates a probe file in `folder` under `name`, or under a fresh name of the
// same shape when a file of that name is already there: a file that was there
// before is never overwritten or deleted. The probe is closed; its path is
// returned.
std::optional<QString> createProbe(const QString& folder, const QString& name, const QByteArray& content) {
    QFile probe(folder + name);
    // NewOnly makes the open fail when the name is taken, so an existing file is left alone.
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const bool written = probe.write(content) == content.size();
        probe.close();
        if (written) return probe.fileName();
        probe.remove();
        return std::nullopt;
    }
    if (!probe.exists()) return std::nullopt;
    const QFileInfo shape(name);
    // QTemporaryFile fills the six X's with a unique part, so "junk.txt" becomes a name like
    // "junk.Ab12Cd.txt".
    QTemporaryFile fresh(folder + shape.completeBaseName() + ".XXXXXX." + shape.suffix());
    fresh.setAutoRemove(false);
    if (!fresh.open()) return std::nullopt;
    const bool written = fresh.write(content) == content.size();
    fresh.close();
    if (written) return fresh.fileName();
    fresh.remove();
    return std::nullopt;
}

// The code is padded to four digits with leading zeros: 3 gives "0003".
QString resultCode(int code) { return QString::number(code).rightJustified(4, u'0'); }

void showProbeFailure(const QString& folder) {
    Prompts::message("Error Creating Test File in Folder:" + folder + ".\r Please Change Filename or Folder.",
                     Prompts::Buttons::Ok, Prompts::Icon::Critical, "Error");
}

}  // namespace

namespace Timer_wait {

int CreateFolderPath(const QString& path) {
    if (!canListPath(path)) return FolderListFailed;
    if (QDir::isRelativePath(path)) return FolderPathRelative;
    if (folderExists(path)) return FolderReady;
    QString folder = path;
    // Without the trailing slash, the last part is what looksLikeFileName tests.
    if (folder.endsWith(Separator)) folder.chop(1);
    if (looksLikeFileName(folder)) return FolderPathIsFileName;
    if (!folder.startsWith(Separator)) return FolderPathWithoutRoot;
    QString built;
    // Each part is appended to the prefix built so far: "/a/b" creates "/a", then "/a/b". Empty
    // parts from doubled slashes are skipped.
    const QStringList parts = folder.mid(1).split(Separator, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        built += Separator + part;
        if (!folderExists(built) && !QDir().mkdir(built)) return FolderCreateFailed;
    }
    return FolderReady;
}

bool CheckFolderWritable(const QString& filePath) {
    // The folder keeps its trailing slash so that probe names can be appended: "/a/b/f.txt" gives
    // "/a/b/".
    const QString folder = filePath.left(filePath.lastIndexOf(Separator) + 1);
    if (!folderExists(folder)) {
        if (Prompts::message("Directory Does Dot Exist, Create a new one?", Prompts::Buttons::YesNo) !=
            Prompts::Answer::Yes) {
            return false;
        }
        const int result = CreateFolderPath(folder);
        if (folder.size() < 3 || result != FolderReady) {
            Prompts::message("Error in Creating Folder, Err =" + resultCode(result));
            return false;
        }
    }
    const std::optional<QString> probe = createProbe(folder, "junk.txt", "Write Data\n");
    if (probe && QFileInfo::exists(*probe) && QFile::remove(*probe)) return true;
    showProbeFailure(folder);
    return false;
}

}  // namespace Timer_wait

namespace Globals {

bool CanWriteToFolder(const QString& filePath) {
    QStringList parts = filePath.split(Separator);
    // Emptying the last part makes the join end in a slash, so "/a/b/f.txt" gives "/a/b/".
    parts.last().clear();
    const std::optional<QString> probe = createProbe(parts.join(Separator), "DummyFile.txt", {});
    return probe && QFile::remove(*probe);
}

}  // namespace Globals
