/*
 * Builds a one-page printout of text lines and pictures, draws it on any painter, and sends it to
 * the default printer or, after asking, to a PDF file. print() asks the printer system from
 * printers() for a default printer and hands it the printout; when there is none or it fails, a
 * yes/no prompt leads to saveAsPdf. saveAsPdf loops over a save dialog and savePdf until the file
 * is written or the person gives up. Both routes draw through render.
 */
#include "platform/printer.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>

#include "platform/prompts.h"

namespace Printer {
namespace {

constexpr int PdfDotsPerInch = 600;
constexpr double FontPoints = 10;
constexpr double MarginMillimetres = 12.7;

// The one font every text is measured and drawn in; render takes line height and column width from
// it on the target device.
QFont pageFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(FontPoints);
    return font;
}

// For example, 720 twips at 600 dots an inch give 720 * 600 / 1440 = 300 dots.
double twipsToDots(int twips, int dotsPerInch) { return double(twips) * dotsPerInch / TwipsPerInch; }

// The picture is offset from the printable area's corner by its twips and sized at 15 twips a
// pixel. At 600 dots an inch each pixel takes 15 * 600 / 1440 = 6.25 dots, so an 800-pixel-wide
// image is 5000 dots wide.
QRectF pictureRect(const PrintedPicture& picture, const QRectF& pageRect, int dotsPerInch) {
    const QSizeF pixels = picture.image.deviceIndependentSize();
    const double dotsPerPixel = double(TwipsPerPixel) * dotsPerInch / TwipsPerInch;
    QRectF rect(pageRect.left() + twipsToDots(picture.leftTwips, dotsPerInch),
                pageRect.top() + twipsToDots(picture.topTwips, dotsPerInch), pixels.width() * dotsPerPixel,
                pixels.height() * dotsPerPixel);
    // This only shrinks, keeping the aspect ratio: room is the smaller share of width or height
    // left from the picture's corner to the page's right and bottom edges. Room of 0.5 across but
    // 0.8 down scales by 0.5. A picture that fits (room 1 or more) or starts beyond the page (room
    // 0 or less) keeps its size.
    if (picture.fitToPage && rect.width() > 0 && rect.height() > 0) {
        const double room = std::min((pageRect.right() - rect.left()) / rect.width(),
                                     (pageRect.bottom() - rect.top()) / rect.height());
        if (room > 0 && room < 1) rect.setSize(rect.size() * room);
    }
    return rect;
}

class SystemPrinters : public PrinterSystem {
  public:
    QString defaultPrinter() override {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        return info.isNull() ? QString() : info.printerName();
    }

    QString printOnDefault(const Printout& printout) override {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) return QStringLiteral("no printer is set up");
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setDocName(printout.title());
        QPainter painter;
        if (!painter.begin(&printer)) return QStringLiteral("the printer does not take the printout");
        // Only the size comes from the printer; the rect starts at 0,0, the painter's origin.
        const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
        render(printout, painter, page, printer.resolution());
        // A failed end or an error state counts as a failure, so print() offers the PDF instead.
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            return QStringLiteral("the printer reported an error");
        return {};
    }
};

PrinterSystem*& installed() {
    static PrinterSystem* system = nullptr;
    return system;
}

// An installed system wins; the real one is made on first use.
PrinterSystem& printers() {
    static SystemPrinters real;
    return installed() ? *installed() : real;
}

Outcome saveAsPdf(const Printout& printout, const QString& pdfName) {
    // After a failed write, the next dialog starts at the path that failed.
    QString start =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(pdfName);
    for (;;) {
        // The save dialog asks before an existing file is replaced.
        const QString path = Prompts::saveFile(QStringLiteral("Save the printout as PDF"), start,
                                               QStringLiteral("PDF files (*.pdf)"));
        if (path.isEmpty()) return Outcome::NotPrinted;
        const QString failure = savePdf(printout, path);
        if (failure.isEmpty()) return Outcome::SavedAsPdf;
        const QString text = QStringLiteral("The PDF file %1 could not be written: %2").arg(path, failure);
        // Any answer but Retry, closing the box included, ends without a printout.
        if (Prompts::message(text, Prompts::Buttons::RetryCancel, Prompts::Icon::Critical) !=
            Prompts::Answer::Retry)
            return Outcome::NotPrinted;
        start = path;
    }
}

}  // namespace

void Printout::print(const QString& text, int column) {
    if (!text.trimmed().isEmpty()) texts_.push_back({nextLine_, std::max(column, 1), text});
    ++nextLine_;
}

void Printout::paintPicture(const QImage& image, int leftTwips, int topTwips, bool fitToPage) {
    pictures_.push_back({image, leftTwips, topTwips, fitToPage});
}

void render(const Printout& printout, QPainter& painter, const QRectF& pageRect, int dotsPerInch) {
    // Saving and restoring leaves the caller's font and render hints as they were.
    painter.save();
    const QFont font = pageFont();
    painter.setFont(font);
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (const PrintedText& t : printout.texts()) {
        // A text starts (column - 1) average character widths from the left edge. Its baseline is
        // one ascent below the top of its line, and each line is lineSpacing high.
        const QPointF at(pageRect.left() + (t.column - 1) * metrics.averageCharWidth(),
                         pageRect.top() + t.line * metrics.lineSpacing() + metrics.ascent());
        painter.drawText(at, t.text);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pictures are drawn after all texts, so they cover any text they overlap.
    for (const PrintedPicture& picture : printout.pictures())
        painter.drawImage(pictureRect(picture, pageRect, dotsPerInch), picture.image);
    painter.restore();
}

QString savePdf(const Printout& printout, const QString& path) {
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) return QStringLiteral("its folder cannot be created");
    // QSaveFile puts the file in place only at commit; any earlier return drops it and leaves an
    // existing file at path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    {
        QPdfWriter writer(&file);
        writer.setResolution(PdfDotsPerInch);
        writer.setTitle(printout.title());
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(MarginMillimetres, MarginMillimetres, MarginMillimetres, MarginMillimetres),
                        QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer)) return QStringLiteral("the PDF cannot be drawn");
        const QRectF page(QPointF(0, 0), writer.pageLayout().paintRectPixels(PdfDotsPerInch).size());
        render(printout, painter, page, PdfDotsPerInch);
        painter.end();
    }
    if (!file.commit()) return file.errorString();
    return {};
}

void setPrinterSystem(PrinterSystem* system) { installed() = system; }

Outcome print(const Printout& printout, const QString& pdfName) {
    PrinterSystem& system = printers();
    const QString name = system.defaultPrinter();
    QString question;
    // With no default printer, printOnDefault is never tried.
    if (name.isEmpty()) {
        question = QStringLiteral("No printer is set up. Save the printout as a PDF file instead?");
    } else {
        const QString failure = system.printOnDefault(printout);
        if (failure.isEmpty()) return Outcome::Printed;
        question =
            QStringLiteral("The printout could not be printed on %1: %2.\nSave it as a PDF file instead?")
                .arg(name, failure);
    }
    if (Prompts::message(question, Prompts::Buttons::YesNo, Prompts::Icon::Warning) != Prompts::Answer::Yes)
        return Outcome::NotPrinted;
    return saveAsPdf(printout, pdfName);
}

Outcome printWindow(QWidget& window, const QString& pdfName) {
    Printout page(window.windowTitle());
    page.paintPicture(window.grab().toImage(), 0, 0, true);
    return print(page, pdfName);
}

}  // namespace Printer
