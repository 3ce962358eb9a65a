#pragma once

#include <QFontMetrics>
#include <QStyle>
#include <QTableView>
#include <algorithm>

// The column width at which `text` shows whole in a cell of `view`: a cell
// draws its text inside the style's margin at each side, left of the grid
// line. A text of several lines needs its widest.
inline int cellTextWidth(const QTableView& view, const QFontMetrics& fm, const QString& text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    int widest = 0;
    for (const QString& line : text.split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest + 2 * margin + (view.showGrid() ? 1 : 0);
}
