/*
 * Works out, in twips, where a chart window's controls go on resize and where the "Charts" button
 * puts the main and chart windows; horizontal positions are offsets from a 10700-twip reference
 * width.
 */
#include "charts/chart_window_layout.h"

#include <algorithm>

namespace ChartWindowLayout {
namespace {

constexpr int WideWindow = 10700;
constexpr int MainWindowBottomGap = 300;
constexpr int HalfGap = 30;

}  // namespace

Resized resized(const Look& look, QSize outer) {
    const int w = outer.width();
    const int h = outer.height();
    Resized r;
    // Wider than the reference, the frame is centred: w = 11700 gives 620.
    r.frameLeft = w >= WideWindow ? (w - WideWindow) / 2 + 120 : 120;
    r.label = QPoint((w - WideWindow) / 2 + 4680, h - look.heightOrigin + look.labelTopAdd);
    // Both sizes are clamped at 0 for small windows.
    r.chart = QRect(look.chart.x(), look.chart.y(), std::max(0, w - WideWindow + 10335),
                    std::max(0, h - look.heightOrigin + look.chartHeightAdd));
    return r;
}

bool mainWindowMustMove(const QRect& mainWindow, QSize screen) {
    return mainWindow.left() != 0 &&
           mainWindow.top() != screen.height() - mainWindow.height() - MainWindowBottomGap;
}

QPoint mainWindowPlace(const QRect& mainWindow, QSize screen) {
    return QPoint(0, screen.height() - mainWindow.height() - MainWindowBottomGap);
}

QRect chartWindowPlace(int chartIndex, QSize screen, int height) {
    const int width = screen.width() / 2 - HalfGap;
    // A screen 28800 wide gives each window 14370, with Chart 2 starting at 14430.
    const int left = chartIndex == 0 ? 0 : screen.width() / 2 + HalfGap;
    return QRect(left, 0, width, height);
}

}  // namespace ChartWindowLayout
