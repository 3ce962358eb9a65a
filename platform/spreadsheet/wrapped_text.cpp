#include "platform/spreadsheet/wrapped_text.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace Spreadsheet::WrappedText {
namespace {

// The smallest size a text is made, and how close the size found comes to
// the largest that fits.
constexpr double kSmallestSize = 0.05;  // points
constexpr double kCloseEnough = 0.02;   // of the size
constexpr double kStep = 0.9;           // a size that does not fit tries this much of it next

QString laidOutText(QString text) {
    // A line feed in a cell starts a new line, as the spreadsheet shows it.
    return text.replace(u'\n', QChar::LineSeparator);
}

// Lays `layout` out in lines of `width`; the height of all its lines.
double layOut(QTextLayout& layout, double width, Qt::Alignment alignment) {
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

struct Measure {
    bool fits = false;
    double lineArea = 0;  // the lines' widths times their heights
};

Measure measure(const QFont& font, const QString& text, const QSizeF& room, QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    const double height = layOut(layout, room.width(), Qt::AlignLeft);
    Measure m{height <= room.height(), 0};
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.naturalTextWidth() > room.width()) m.fits = false;
        m.lineArea += line.naturalTextWidth() * line.height();
    }
    return m;
}

QFont sized(QFont font, double points) {
    font.setPointSizeF(points);
    return font;
}

}  // namespace

QFont fittingFont(const QFont& font, const QString& text, const QSizeF& room, QPaintDevice* device) {
    const QString shown = laidOutText(text);
    if (shown.isEmpty() || room.isEmpty()) return font;
    const Measure whole = measure(font, shown, room, device);
    if (whole.fits) return font;
    // Text shrinks in both directions, so its lines' area goes with the
    // square of the size: start near the size that fills the room, then step
    // down to one that fits and back up towards the largest that does.
    double large = font.pointSizeF();
    double small = std::min(large * kStep, large * std::sqrt(room.width() * room.height() / whole.lineArea));
    while (small > kSmallestSize && !measure(sized(font, small), shown, room, device).fits) {
        large = small;
        small *= kStep;
    }
    if (small <= kSmallestSize) return sized(font, kSmallestSize);
    while (large - small > small * kCloseEnough) {
        const double middle = (large + small) / 2;
        (measure(sized(font, middle), shown, room, device).fits ? small : large) = middle;
    }
    return sized(font, small);
}

void draw(QPainter& painter, const QRectF& area, int alignment, const QString& text) {
    QTextLayout layout(laidOutText(text), painter.font(), painter.device());
    const Qt::Alignment flags(alignment);
    const double height = layOut(layout, area.width(), flags & Qt::AlignHorizontal_Mask);
    double top = area.top();
    if (flags & Qt::AlignBottom)
        top = area.bottom() - height;
    else if (flags & Qt::AlignVCenter)
        top = area.top() + (area.height() - height) / 2;
    layout.draw(&painter, QPointF(area.left(), top));
}

}  // namespace Spreadsheet::WrappedText
