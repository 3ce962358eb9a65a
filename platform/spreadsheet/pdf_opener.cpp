/*
 * Chooses who shows exported PDFs: an installed opener if set, otherwise a static viewer that
 * hands the path as a local-file URL to the desktop's default handler.
 */
#include "platform/spreadsheet/pdf_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace Spreadsheet {
namespace {

class SystemViewer : public PdfOpener {
  public:
    bool open(const QString& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
};

PdfOpener* installed = nullptr;

}  // namespace

PdfOpener& PdfOpener::current() {
    static SystemViewer viewer;
    return installed ? *installed : viewer;
}

void PdfOpener::install(PdfOpener* opener) { installed = opener; }

}  // namespace Spreadsheet
