#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace Spreadsheet::WrappedText {

// The font in which `text`, wrapped at word boundaries (inside a word where
// one word is wider than a line), fits `room` on `device`: `font` itself when
// it fits, else the same font at the largest smaller size that does, so that
// a cell's whole text stays inside its cell, however much was typed.
QFont fittingFont(const QFont& font, const QString& text, const QSizeF& room, QPaintDevice* device);

// Draws `text` wrapped as fittingFont measures it, in the painter's font,
// placed in `area` by `alignment` (Qt::Alignment flags).
void draw(QPainter& painter, const QRectF& area, int alignment, const QString& text);

}  // namespace Spreadsheet::WrappedText
