#include "platform/cell_text_width.h"

#include <QFont>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

namespace {

// Past this many characters held, the texts measured are forgotten: a grid
// whose values move would otherwise keep every value it ever showed.
constexpr qsizetype kMaxCachedCharacters = 1 << 20;

int wholePixels(qreal width) { return int(std::ceil(width - 1e-6)); }

}  // namespace

CellTextWidths::CellTextWidths(const QTableView& view) : view_(view) {}

void CellTextWidths::addFont(int key, const QFont& font) {
    if (fonts_.empty()) {
        const int margin = view_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 1;
        padding_ = 2 * margin + (view_.showGrid() ? 1 : 0);
    }
    // The metrics of the device the view paints on, whose resolution the
    // text is drawn at.
    fonts_.try_emplace(key, QFontMetricsF(font, view_.viewport()));
}

qreal CellTextWidths::widthBound(Font& font, const QString& text) const {
    qreal widest = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Controls (a tab, say) and characters beyond Latin-1 may be drawn
        // wider than their advance or joined with others: no bound.
        if (code >= 256 || (code < 0x20 && code != u'\n')) return -1;
        qreal& advance = font.advances[code];
        if (advance < 0) advance = font.metrics.horizontalAdvance(c);
        widest = std::max(widest, advance);
    }
    // One character more than the text holds stands for whatever kerning adds.
    return widest * qreal(text.size() + 1);
}

int CellTextWidths::widthBeyond(int key, const QString& text, int room) {
    if (text.isEmpty()) return 0;
    Font& font = fonts_.at(key);
    if (room >= 0) {
        const qreal bound = widthBound(font, text);
        if (bound >= 0 && wholePixels(bound) + padding_ <= room) return 0;
    }
    if (const auto known = font.widths.constFind(text); known != font.widths.cend()) return *known;
    if (cachedCharacters_ > kMaxCachedCharacters) {
        for (auto& entry : fonts_) entry.second.widths.clear();
        cachedCharacters_ = 0;
    }
    qreal widest = 0;
    if (!text.contains(u'\n'))
        widest = font.metrics.horizontalAdvance(text);
    else
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, font.metrics.horizontalAdvance(line));
    ++measured_;
    const int width = wholePixels(widest) + padding_;
    font.widths.insert(text, width);
    cachedCharacters_ += text.size();
    return width;
}

int CellTextWidths::height(int key, const QString& text) const {
    const QFontMetricsF& metrics = fonts_.at(key).metrics;
    const qsizetype lines = text.count(u'\n') + 1;
    return wholePixels(metrics.height() + qreal(lines - 1) * metrics.lineSpacing()) +
           (view_.showGrid() ? 1 : 0);
}

void CellTextWidths::clear() {
    fonts_.clear();
    cachedCharacters_ = 0;
}
