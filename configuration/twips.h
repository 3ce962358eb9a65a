#pragma once

#include <QWidget>

// Places and sizes of controls are laid out in twips, 15 to a pixel.
namespace Twips {

inline constexpr int PerPixel = 15;

inline int toPixels(int twips) { return twips / PerPixel; }

// Puts the widget at left, top with width by height, all in twips of its parent.
inline void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

}  // namespace Twips
