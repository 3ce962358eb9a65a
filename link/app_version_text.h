#pragma once

#include <QString>

namespace Globals {

// The program's title, " Version " and the version as major "." minor with the
// revision right behind the minor: version 3.1.0 gives "... Version 3.10".
QString GetAppVersionText();

// A window's caption: the program's title, its version as major "." minor "."
// revision, a blank and the window's own caption.
QString WindowCaption(const QString& designCaption);

}  // namespace Globals
