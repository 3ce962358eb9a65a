#pragma once

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

// The column width at which `text` shows whole in a cell of `view`: a cell
// draws its text inside the style's margin at each side, left of the grid
// line. A text of several lines needs its widest. The text's exact width is
// rounded up: a cell whose room is a fraction of a pixel short of its text
// shows it cut short with "...".
inline int cellTextWidth(const QTableView& view, const QFontMetrics& fm, const QString& text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const QFontMetricsF exact(fm);
    qreal widest = 0;
    for (const QString& line : text.split(u'\n')) widest = std::max(widest, exact.horizontalAdvance(line));
    return int(std::ceil(widest)) + 2 * margin + (view.showGrid() ? 1 : 0);
}
