#pragma once

#include <QString>

namespace Spreadsheet {

// Shows a finished PDF file to the user in the system's viewer. Tests install
// an opener of their own so that no viewer starts.
class PdfOpener {
  public:
    virtual ~PdfOpener() = default;
    virtual bool open(const QString& path) = 0;

    // The opener in use: the system's viewer unless one was installed.
    static PdfOpener& current();
    // Installs an opener (not owned); nullptr returns to the system's viewer.
    static void install(PdfOpener* opener);
};

}  // namespace Spreadsheet
