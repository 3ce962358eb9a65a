#pragma once

#include <QWidget>

// Places and sizes given in twips; 15 twips make a pixel.
namespace Twips {

inline int toPixels(int twips) { return twips / 15; }

inline void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

inline void fixSize(QWidget* widget, int width, int height) {
    widget->setFixedSize(toPixels(width), toPixels(height));
}

}  // namespace Twips
