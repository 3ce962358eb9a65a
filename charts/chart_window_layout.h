#pragma once

#include <QColor>
#include <QRect>
#include <QSize>

#include "platform/twips.h"

// Places and sizes of the chart windows, in twips (15 to a pixel), and what
// differs between Chart 1 and Chart 2.
namespace ChartWindowLayout {

inline constexpr int TwipsPerPixel = 15;
inline int px(int twips) { return Twips::toPixels(twips); }
inline int twips(int pixels) { return pixels * TwipsPerPixel; }
inline QRect px(const QRect& twipsRect) {
    return QRect(px(twipsRect.x()), px(twipsRect.y()), px(twipsRect.width()), px(twipsRect.height()));
}

// The design size of a chart window's inside.
inline constexpr QSize ClientSize{10080, 5730};
// The resize rules measure the whole window; its fixed border and caption
// make it this much larger than its inside.
inline constexpr QSize FrameAllowance{154, 600};

struct Look {
    const char* caption;
    const char* frameCaption;
    QRect chart;         // chartSetup at design
    int labelTop;        // lbl_XAxis at design
    QColor colour;       // btnSave and lbl_XAxis
    int heightOrigin;    // the resize rules: H - heightOrigin + ...
    int chartHeightAdd;  // ... for chartSetup's height
    int labelTopAdd;     // ... for lbl_XAxis's top
};

inline const Look& lookOf(int chartIndex) {
    static const Look looks[2] = {
        {"Chart 1", "Chart 1 Setup", QRect(118, 1520, 9869, 3880), 5400, QColor(192, 255, 192), 6600, 4000,
         5420},
        {"Chart 2", "Chart 2 Setup", QRect(0, 1440, 9855, 3675), 5280, QColor(192, 192, 255), 6435, 4100,
         5520},
    };
    return looks[chartIndex == 1 ? 1 : 0];
}

// Where the resize rules put the frame, the chart and the label for a window
// of `outer` twips.
struct Resized {
    int frameLeft;
    QRect chart;
    QPoint label;
};
Resized resized(const Look& look, QSize outer);

// The "Charts" button's placement on a screen of `screen` twips. The main
// window moves to the bottom left unless its left edge is already at 0 or its
// top already at that place.
bool mainWindowMustMove(const QRect& mainWindow, QSize screen);
QPoint mainWindowPlace(const QRect& mainWindow, QSize screen);
// Chart 1 on the left half of the screen's top, Chart 2 on the right, 60 twips apart.
QRect chartWindowPlace(int chartIndex, QSize screen, int height);

}  // namespace ChartWindowLayout
