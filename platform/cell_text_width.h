#pragma once

#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <array>
#include <unordered_map>

class QFont;
class QTableView;

// What a cell of a table view needs to show a text whole, in pixels: the
// widest line in the cell's font inside the margin that the style keeps at
// each side of an item's text, left of the grid line, and the height of its
// lines above the grid line. Widths are of the font as the view paints it,
// rounded up: the view elides a text that lacks a fraction of a pixel.
//
// A text is measured once for each font, and only where it might not fit the
// room it has: a bound from the widest of its characters settles the rest, so
// that a column already wide enough costs no measuring.
class CellTextWidths {
  public:
    explicit CellTextWidths(const QTableView& view);

    // Fonts are named by a key of the caller's; a key always stands for one font.
    bool knowsFont(int key) const { return fonts_.count(key) != 0; }
    void addFont(int key, const QFont& font);

    // The width `text` needs in the font of `key`, or 0 when it is sure to
    // fit in `room` (a room below 0 always measures).
    int widthBeyond(int key, const QString& text, int room);
    int width(int key, const QString& text) { return widthBeyond(key, text, -1); }
    int height(int key, const QString& text) const;

    // Forgets every font and text: the view's style or font changed.
    void clear();
    // How many texts were measured in full, for the tests of the bound.
    int textsMeasured() const { return measured_; }

  private:
    struct Font {
        explicit Font(const QFontMetricsF& m) : metrics(m) { advances.fill(-1); }
        QFontMetricsF metrics;
        std::array<qreal, 256> advances;  // of the Latin-1 characters; below 0: not looked up yet
        QHash<QString, int> widths;
    };

    // An upper bound of the text's width, or -1 when its characters give none.
    qreal widthBound(Font& font, const QString& text) const;

    const QTableView& view_;
    int padding_ = 0;
    std::unordered_map<int, Font> fonts_;
    qsizetype cachedCharacters_ = 0;
    int measured_ = 0;
};
