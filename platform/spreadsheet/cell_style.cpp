/*
 * Hashes a CellStyle field by field so that StyleTable can map each style to its index beside its
 * vector of styles. intern appends only a style the map lacks, so equal styles share one index and
 * an index never moves.
 */
#include "platform/spreadsheet/cell_style.h"

#include <QHash>

namespace Spreadsheet {

std::size_t CellStyleHash::operator()(const CellStyle& s) const {
    std::size_t h = qHash(s.numberFormat);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(qHash(s.font.name));
    mix(qHash(s.font.size));
    // Each flag takes its own bit, so bold differs from italic.
    mix(std::size_t(s.font.bold) | std::size_t(s.font.italic) << 1 | std::size_t(s.font.underline) << 2);
    mix(s.font.color);
    mix(std::size_t(s.horizontal) | std::size_t(s.vertical) << 4 | std::size_t(s.wrapText) << 8);
    for (BorderStyle b : s.borders) mix(std::size_t(b));
    // Plus one, so that a black fill hashes apart from no fill.
    mix(s.hasFill ? s.fillColor + 1 : 0);
    mix(s.locked);
    return h;
}

StyleTable::StyleTable() { intern(CellStyle{}); }

StyleTable::StyleTable(const std::vector<CellStyle>& styles) : styles_(styles) {
    if (styles_.empty()) styles_.push_back(CellStyle{});
    for (std::size_t i = 0; i < styles_.size(); ++i) index_.emplace(styles_[i], int(i));
}

int StyleTable::intern(const CellStyle& style) {
    const auto found = index_.find(style);
    if (found != index_.end()) return found->second;
    const int index = int(styles_.size());
    styles_.push_back(style);
    index_.emplace(style, index);
    return index;
}

}  // namespace Spreadsheet
