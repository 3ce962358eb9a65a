#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QWidget;

// The printer. A printout is one page, built as the program prints: lines of
// text in the page's font, one after the other, a text starting at a print
// column of its line, and pictures painted at a place given in twips from the
// page's top-left corner. It goes to the default printer; where there is no
// printer, or the printer fails, the person is told and can keep the
// printout as a PDF file instead.
namespace Printer {

inline constexpr int TwipsPerInch = 1440;
inline constexpr int TwipsPerPixel = 15;

struct PrintedText {
    int line = 0;    // from 0
    int column = 1;  // from 1, in average character widths of the page's font
    QString text;
};

struct PrintedPicture {
    QImage image;  // drawn at its device-independent size, 15 twips a pixel
    int leftTwips = 0;
    int topTwips = 0;
    bool fitToPage = false;  // scaled down when wider or taller than the page
};

class Printout {
  public:
    explicit Printout(const QString& title = {}) : title_(title) {}

    // Prints `text` on the current line from `column` on; the next print goes on the next line.
    void print(const QString& text = {}, int column = 1);
    void paintPicture(const QImage& image, int leftTwips, int topTwips, bool fitToPage = false);

    const QString& title() const { return title_; }
    int lineCount() const { return nextLine_; }
    const std::vector<PrintedText>& texts() const { return texts_; }
    const std::vector<PrintedPicture>& pictures() const { return pictures_; }

  private:
    QString title_;
    int nextLine_ = 0;
    std::vector<PrintedText> texts_;
    std::vector<PrintedPicture> pictures_;
};

// Draws the printout on a page whose printable area is `pageRect` in the
// painter's device pixels (a printer, a PDF writer, an image).
void render(const Printout& printout, QPainter& painter, const QRectF& pageRect, int dotsPerInch);

// Writes the printout as a PDF file: a new file that replaces `path` only once
// it is complete. Empty when done, otherwise why not.
QString savePdf(const Printout& printout, const QString& path);

// The printers the program reaches; tests put a double of their own in place.
class PrinterSystem {
  public:
    virtual ~PrinterSystem() = default;
    // The default printer's name; empty when no printer is set up.
    virtual QString defaultPrinter() = 0;
    // Sends the printout to the default printer: empty when done, otherwise why not.
    virtual QString printOnDefault(const Printout& printout) = 0;
};

// Replaces the printer system (nullptr: the real printers again). Not owned.
void setPrinterSystem(PrinterSystem* system);

enum class Outcome { Printed, SavedAsPdf, NotPrinted };

// Prints on the default printer. Without one, or when the printer fails, the
// person is told and asked whether to save the printout as a PDF file, and
// chooses its name (`pdfName` is offered in the documents folder).
Outcome print(const Printout& printout, const QString& pdfName);

// Prints the window's image at the page's top-left corner, made smaller where
// it does not fit, as print() does.
Outcome printWindow(QWidget& window, const QString& pdfName);

}  // namespace Printer
