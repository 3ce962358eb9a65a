/*
 * Draws a rectangle of a sheet's cells into a PDF file that only appears at its path once
 * complete. write bounds the range, then RangePainter::paint sets the page layout, measures a grid
 * of column edges and row heights in 600-dpi dots, picks one scale, and paints row by row,
 * starting a new page when the next row would pass the page bottom. Each row takes three passes
 * over its columns (fills, texts, borders), after merges_ is moved to that row so that each step
 * can ask which merged area covers a column. A failed painting cancels the file instead of
 * committing it.
 */
#include "platform/spreadsheet/pdf_exporter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

#include "platform/spreadsheet/merges_of_row.h"
#include "platform/spreadsheet/number_format.h"
#include "platform/spreadsheet/wrapped_text.h"

namespace Spreadsheet::PdfExporter {
namespace {

// Every length is in these dots: a point (1/72 inch) is 600 / 72 ≈ 8.33 dots, a screen pixel (1/96
// inch) 6.25 dots.
constexpr int kResolution = 600;  // dots per inch of the drawing

// Example: a 0.5-point border is 0.5 * 600 / 72 ≈ 4.17 dots; the 5-pixel column padding is 5 * 600
// / 96 = 31.25 dots.
double fromPoints(double points) { return points * kResolution / 72.0; }
double fromScreenPixels(double pixels) { return pixels * kResolution / 96.0; }

// A size of zero or less falls back to kDefaultFontSize, so a style without a size still gets a
// usable font.
QFont fontOf(const FontStyle& style) {
    QFont font(style.name);
    font.setPointSizeF(style.size > 0 ? style.size : kDefaultFontSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Ligatures would turn "fi" into one glyph, which text search and copy
    // out of the PDF then miss.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Alpha is forced to opaque over the low 24 bits of red, green and blue, so 0x000000 draws black
// rather than transparent.
QColor colorOf(std::uint32_t rgb) { return QColor(QRgb(0xFF000000u | rgb)); }

// Widths in points: medium 1, thick 1.6, hair 0.25; any other style, dotted, dashed and double
// included, is 0.5.
qreal penWidth(BorderStyle style) {
    switch (style) {
        case BorderStyle::Medium:
            return fromPoints(1.0);
        case BorderStyle::Thick:
            return fromPoints(1.6);
        case BorderStyle::Hair:
            return fromPoints(0.25);
        default:
            return fromPoints(0.5);
    }
}

// Only dotted and dashed differ from a solid line; a double border is two solid lines drawn by
// paintBorders.
Qt::PenStyle penStyle(BorderStyle style) {
    switch (style) {
        case BorderStyle::Dotted:
            return Qt::DotLine;
        case BorderStyle::Dashed:
            return Qt::DashLine;
        default:
            return Qt::SolidLine;
    }
}

// Where the columns and rows of the range lie, in drawing units before scaling.
struct Grid {
    // Entry i is the left edge of the i-th column from firstColumn, starting at 0; the extra last
    // entry lets columnX(c + 1) give any column's right edge.
    std::vector<double> columnLeft;  // one more than the columns: the right edge last
    // One height per row of the range, indexed by row - firstRow, in dots.
    std::vector<double> rowHeight;
};

// Keeps references to the sheet and the styles, so both must outlive the painter.
class RangePainter {
  public:
    // The decimal separator comes from the default locale when the painter is made and serves
    // every number it renders.
    RangePainter(const SheetData& sheet, const std::vector<CellStyle>& styles, const CellRect& range)
        : sheet_(sheet),
          styles_(styles),
          range_(range),
          decimalPoint_(QLocale().decimalPoint().at(0)),
          merges_(sheet.merges, range) {}

    Status paint(QPdfWriter& writer);

  private:
    // A missing cell or a style index outside styles_ gets a default-constructed style instead of
    // an out-of-range read.
    const CellStyle& styleOf(const Cell* cell) const {
        static const CellStyle plain;
        if (!cell || cell->style < 0 || std::size_t(cell->style) >= styles_.size()) return plain;
        return styles_[std::size_t(cell->style)];
    }
    // A column counts as free for run-on text only if it holds no value and no merged area covers
    // it in the row merges_ was last moved to.
    bool isEmpty(int row, int column) const {
        const Cell* cell = sheet_.cells.find(row, column);
        return (!cell || cell->kind == ValueKind::Empty) && !merges_.at(column);
    }
    void makeGrid(QPaintDevice& device);
    // Takes columns from firstColumn to lastColumn + 1; the last gives the range's right edge.
    double columnX(int column) const { return grid_.columnLeft[std::size_t(column - range_.firstColumn)]; }
    QRectF cellRect(const CellRect& area, double top) const;
    void paintRow(QPainter& painter, int row, double top);
    void paintFill(QPainter& painter, const QRectF& rect, const CellStyle& style);
    void paintText(QPainter& painter, int row, int column, const QRectF& rect, const Cell& cell,
                   const CellStyle& style);
    void paintBorders(QPainter& painter, int row, int column, const QRectF& rect, const CellStyle& style);

    const SheetData& sheet_;
    const std::vector<CellStyle>& styles_;
    CellRect range_;
    QChar decimalPoint_;
    MergesOfRow merges_;  // of the row being painted
    // Filled by makeGrid before painting; every position lookup reads it.
    Grid grid_;
};

void RangePainter::makeGrid(QPaintDevice& device) {
    // A column's width counts characters of the widest digit of the standard
    // font, plus a little padding, as spreadsheets measure it.
    const QFontMetricsF metrics(fontOf(FontStyle{}), &device);
    // Example: if the widest digit is 60 dots, a width of 10 characters gives 10 * 60 + 31.25 =
    // 631.25 dots.
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    double x = 0;
    grid_.columnLeft.push_back(x);
    for (int column = range_.firstColumn; column <= range_.lastColumn; ++column) {
        const double width = sheet_.columnWidth(column);
        // A width of zero or less hides the column: it gets no padding either, so both its edges
        // coincide.
        x += width > 0 ? width * digit + fromScreenPixels(5) : 0;
        grid_.columnLeft.push_back(x);
    }
    // Row heights are taken as points and turned into dots.
    for (int row = range_.firstRow; row <= range_.lastRow; ++row)
        grid_.rowHeight.push_back(fromPoints(sheet_.rowHeight(row)));
}

// Right and bottom of the merged area are clipped to the range; height sums the rows from its
// first row, which paintRow passes as top. Example: columns at 0, 400 and 700 over rows of 125 and
// 250 dots give 700 by 375.
QRectF RangePainter::cellRect(const CellRect& area, double top) const {
    const int lastColumn = std::min(area.lastColumn, range_.lastColumn);
    const int lastRow = std::min(area.lastRow, range_.lastRow);
    double height = 0;
    for (int row = area.firstRow; row <= lastRow; ++row)
        height += grid_.rowHeight[std::size_t(row - range_.firstRow)];
    return QRectF(columnX(area.firstColumn), top, columnX(lastColumn + 1) - columnX(area.firstColumn),
                  height);
}

// Without a fill the page stays as it is; no background is painted.
void RangePainter::paintFill(QPainter& painter, const QRectF& rect, const CellStyle& style) {
    if (style.hasFill) painter.fillRect(rect, colorOf(style.fillColor));
}

void RangePainter::paintText(QPainter& painter, int row, int column, const QRectF& rect, const Cell& cell,
                             const CellStyle& style) {
    // A wrapped text is fitted into its cell whole; any other shows as much
    // as a cell shows.
    QString text = NumberFormat::render(cell, style.numberFormat, decimalPoint_);
    if (!style.wrapText) text.truncate(kMaxShownText);
    // Empty rendered text draws nothing and leaves the painter's pen and font untouched.
    if (text.isEmpty()) return;
    HorizontalAlignment alignment = style.horizontal;
    // General places text on the left and any other kind of value, numbers and dates among them,
    // on the right.
    if (alignment == HorizontalAlignment::General)
        alignment = cell.kind == ValueKind::Text ? HorizontalAlignment::Left : HorizontalAlignment::Right;
    QFont font = fontOf(style.font);
    painter.setPen(colorOf(style.font.color));
    // Two pixels (12.5 dots) of inner margin on each side; textArea also ends one pixel (6.25
    // dots) above the cell's bottom.
    const double padding = fromScreenPixels(2);
    QRectF area = rect.adjusted(padding, 0, -padding, 0);
    const QRectF textArea = area.adjusted(0, 0, 0, -fromScreenPixels(1));
    // A wrapped text that needs more lines than its cell holds is made
    // smaller until it fits, so that the printout loses nothing of it.
    if (style.wrapText) font = WrappedText::fittingFont(font, text, textArea.size(), painter.device());
    painter.setFont(font);
    // Merged areas never run on: their text stays inside the merged rectangle.
    const bool merged = merges_.at(column) != nullptr;
    if (!style.wrapText && !merged) {
        // Text wider than its cell runs on over empty neighbours, as on screen.
        const double needed = QFontMetricsF(font, painter.device()).horizontalAdvance(text) - area.width();
        if (needed > 0) {
            double left = rect.left(), right = rect.right();
            // Left-aligned text grows only rightwards, right-aligned only leftwards, centred and
            // any other alignment both ways.
            const bool growLeft = alignment != HorizontalAlignment::Left;
            const bool growRight = alignment != HorizontalAlignment::Right;
            // Each step takes a whole empty column and stops at a non-empty one, at the range's
            // edge or once the gain covers needed.
            for (int c = column + 1; growRight && c <= range_.lastColumn && right - rect.right() < needed;
                 ++c) {
                if (!isEmpty(row, c)) break;
                right = columnX(c + 1);
            }
            for (int c = column - 1; growLeft && c >= range_.firstColumn && rect.left() - left < needed;
                 --c) {
                if (!isEmpty(row, c)) break;
                left = columnX(c);
            }
            // Centred text keeps the smaller gain on both sides so that it stays centred on its
            // own cell; gains of 300 left and 100 right give 100 each side.
            if (alignment == HorizontalAlignment::Center) {
                const double half = std::min(rect.left() - left, right - rect.right());
                left = rect.left() - half;
                right = rect.right() + half;
            }
            area = QRectF(left + padding, rect.top(), right - left - 2 * padding, rect.height());
        }
    }
    // Any alignment other than left or centre maps to right, and any vertical one other than top
    // or centre to bottom.
    int flags = alignment == HorizontalAlignment::Left     ? Qt::AlignLeft
                : alignment == HorizontalAlignment::Center ? Qt::AlignHCenter
                                                           : Qt::AlignRight;
    flags |= style.vertical == VerticalAlignment::Top      ? Qt::AlignTop
             : style.vertical == VerticalAlignment::Center ? Qt::AlignVCenter
                                                           : Qt::AlignBottom;
    painter.save();
    // The clip spans the area plus its padding, so text draws over no column it did not claim;
    // save and restore keep the clip off later cells.
    painter.setClipRect(area.adjusted(-padding, 0, padding, 0));
    if (style.wrapText)
        WrappedText::draw(painter, textArea, flags, text);
    else
        painter.drawText(area.adjusted(0, 0, 0, -fromScreenPixels(1)), flags, text);
    painter.restore();
}

void RangePainter::paintBorders(QPainter& painter, int row, int column, const QRectF& rect,
                                const CellStyle& style) {
    // Inside a merged area only the edges on its outline are drawn.
    const CellRect* merge = merges_.at(column);
    // Within a merge a side counts only where the cell lies on that edge of the merge; a cell
    // outside any merge draws all four.
    const auto onOutline = [&](BorderSide side) {
        if (!merge) return true;
        switch (side) {
            case BorderSide::Left:
                return column == merge->firstColumn;
            case BorderSide::Right:
                return column == merge->lastColumn;
            case BorderSide::Top:
                return row == merge->firstRow;
            case BorderSide::Bottom:
                return row == merge->lastRow;
        }
        return true;
    };
    // The order left, right, top, bottom is the index order used for style.borders and
    // BorderSide(side).
    const QLineF lines[4] = {
        QLineF(rect.topLeft(), rect.bottomLeft()), QLineF(rect.topRight(), rect.bottomRight()),
        QLineF(rect.topLeft(), rect.topRight()), QLineF(rect.bottomLeft(), rect.bottomRight())};
    for (int side = 0; side < 4; ++side) {
        const BorderStyle border = style.borders[std::size_t(side)];
        if (border == BorderStyle::None || !onOutline(BorderSide(side))) continue;
        // Square caps reach half the pen width past each end, so edges meeting at a corner join
        // without a gap.
        QPen pen(Qt::black, penWidth(border), penStyle(border), Qt::SquareCap);
        painter.setPen(pen);
        // Two lines of the same pen, 0.75 point (6.25 dots) on each side of the edge: sideways for
        // a vertical edge, where dx is zero, up and down otherwise.
        if (border == BorderStyle::Double) {
            const QLineF line = lines[side];
            const QPointF shift =
                line.dx() == 0 ? QPointF(fromPoints(0.75), 0) : QPointF(0, fromPoints(0.75));
            painter.drawLine(line.translated(-shift));
            painter.drawLine(line.translated(shift));
        } else {
            painter.drawLine(lines[side]);
        }
    }
}

void RangePainter::paintRow(QPainter& painter, int row, double top) {
    const double height = grid_.rowHeight[std::size_t(row - range_.firstRow)];
    // Must come first: merges_.at answers only for the row it was moved to.
    merges_.moveTo(row);
    // Fills first, so that texts running on and borders lie on top of them.
    for (int pass = 0; pass < 3; ++pass) {
        for (int column = range_.firstColumn; column <= range_.lastColumn; ++column) {
            const Cell* cell = sheet_.cells.find(row, column);
            const CellStyle& style = styleOf(cell);
            const QRectF rect(columnX(column), top, columnX(column + 1) - columnX(column), height);
            // Borders go on every cell, merged or not; paintBorders drops the inner edges of
            // merges.
            if (pass == 2) {
                paintBorders(painter, row, column, rect, style);
                continue;
            }
            const CellRect* merge = merges_.at(column);
            // Only a merge's top-left cell paints, over the whole merged area and with its own
            // style; its other cells are skipped so nothing draws twice.
            if (merge && !(row == merge->firstRow && column == merge->firstColumn)) continue;
            const QRectF area = merge ? cellRect(*merge, top) : rect;
            if (pass == 0) paintFill(painter, area, style);
            // A missing cell gets its default-style fill but no text.
            if (pass == 1 && cell) paintText(painter, row, column, area, *cell, style);
        }
    }
}

Status RangePainter::paint(QPdfWriter& writer) {
    const PageSetup& page = sheet_.pageSetup;
    // Makes the writer's device units the same 600-dpi dots as the grid.
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(
        QPageSize(page.paper == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4),
        page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(page.leftMargin, page.topMargin, page.rightMargin, page.bottomMargin), QPageLayout::Inch));
    makeGrid(writer);
    QPainter painter;
    if (!painter.begin(&writer))
        return Status::failure(QStringLiteral("the PDF document could not be started"));
    const QRect paintable = writer.pageLayout().paintRectPixels(kResolution);
    const double totalWidth = grid_.columnLeft.back();
    // Shrinks to fit the full width on a page and never enlarges: 9,000 dots of columns on a
    // 4,500-dot page give 0.5.
    double scale = totalWidth > paintable.width() ? paintable.width() / totalWidth : 1.0;
    // A positive fitToHeight caps the height at that many pages: at 0.5, 20,000 dots of rows and
    // one 6,000-dot page give 10,000 > 6,000, so scale becomes 0.3, which still fits the width.
    if (page.fitToHeight > 0) {
        double totalHeight = 0;
        for (double height : grid_.rowHeight) totalHeight += height;
        // In doubles: pages times page height can pass what an int holds.
        const double fitHeight = double(page.fitToHeight) * paintable.height();
        if (totalHeight * scale > fitHeight) scale = fitHeight / totalHeight;
    }
    // Page height and centring offset are in unscaled grid dots, since the painter scales all
    // drawing after this; at scale 1, 3,000 dots of columns on a 4,500-dot page shift by 750.
    const double pageHeight = paintable.height() / scale;
    const double left = page.centerHorizontally ? (paintable.width() / scale - totalWidth) / 2 : 0;
    painter.scale(scale, scale);
    painter.translate(left, 0);
    double top = 0;
    for (int row = range_.firstRow; row <= range_.lastRow; ++row) {
        const double height = grid_.rowHeight[std::size_t(row - range_.firstRow)];
        // top > 0 lets a row taller than a page start on the current page rather than leave an
        // empty page before it.
        if (top > 0 && top + height > pageHeight) {
            if (!writer.newPage()) return Status::failure(QStringLiteral("a new page could not be started"));
            top = 0;
        }
        paintRow(painter, row, top);
        top += height;
    }
    if (!painter.end()) return Status::failure(QStringLiteral("the PDF document could not be finished"));
    return {};
}

}  // namespace

Status write(const SheetData& sheet, const std::vector<CellStyle>& styles, const CellRect& range,
             const QString& path) {
    // Every failure message names the file and the reason.
    const auto failed = [&path](const QString& why) {
        return Status::failure(QStringLiteral("The PDF file %1 could not be written: %2.").arg(path, why));
    };
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves any earlier file there untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(sheet.name);
        writer.setCreator(QStringLiteral("KD7M"));
        CellRect bounded = range;
        // Whole-column ranges stop at row rowCount() - 1, or row 0 when rowCount is zero, instead
        // of paging every row the columns could hold.
        if (bounded.wholeColumns) bounded.lastRow = std::max(0, sheet.cells.rowCount() - 1);
        RangePainter painter(sheet, styles, bounded);
        if (Status s = painter.paint(writer); !s) {
            // Discards the temporary file so that nothing appears at path.
            file.cancelWriting();
            return failed(s.error());
        }
    }
    if (!file.commit()) return failed(file.errorString());
    return {};
}

}  // namespace Spreadsheet::PdfExporter
