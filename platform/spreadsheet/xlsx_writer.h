#pragma once

#include <QString>
#include <functional>

#include "platform/spreadsheet/result.h"
#include "platform/spreadsheet/sheet_data.h"

namespace Spreadsheet::XlsxWriter {

// Writes the snapshot as an Office Open XML workbook at path, whatever the
// file name's extension. The file is written beside the target under a
// temporary name and then renamed over it, so the previous file stays whole
// when anything fails. A target that is read-only, or that may not be written,
// is refused and left as it is. Safe to run on a worker thread.
Status write(const WorkbookSnapshot& snapshot, const QString& path);

// For tests: called with the finished temporary file just before it would
// replace the target; a failure returned here fails the save as a write error
// would. An empty function removes the hook.
using FaultHook = std::function<Status(const QString& temporaryPath)>;
void setFaultHookForTesting(FaultHook hook);

}  // namespace Spreadsheet::XlsxWriter
