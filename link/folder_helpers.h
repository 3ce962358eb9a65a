#pragma once

#include <QString>

namespace Timer_wait {

// Result codes of CreateFolderPath; callers show a failure as "0000".
enum FolderResult : int {
    FolderReady = 0,  // the folder existed, or every missing folder was created
    FolderPathRelative = 1,
    FolderPathWithoutRoot = 2,
    FolderCreateFailed = 3,    // folders created before the failing one stay
    FolderPathIsFileName = 4,  // the last part has a "." in it
    FolderListFailed = 5,      // the path cannot be looked at (too long, a link loop, no access)
};

// Creates every missing folder of an absolute path.
int CreateFolderPath(const QString& path);

// True when the folder of `filePath` exists (after asking to create it when it
// is missing) and takes a file. Every false has told the user why.
bool CheckFolderWritable(const QString& filePath);

}  // namespace Timer_wait

namespace Globals {

// True when a file can be created and deleted in the folder of `filePath`.
// Shows nothing.
bool CanWriteToFolder(const QString& filePath);

}  // namespace Globals
