#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Spreadsheet {

enum class HorizontalAlignment : std::uint8_t { General, Left, Center, Right };
enum class VerticalAlignment : std::uint8_t { Bottom, Center, Top };
enum class BorderStyle : std::uint8_t { None, Thin, Medium, Thick, Double, Dotted, Dashed, Hair };
enum class BorderSide : std::uint8_t { Left, Right, Top, Bottom };

inline constexpr const char* kDefaultFontName = "Calibri";
inline constexpr double kDefaultFontSize = 11.0;

struct FontStyle {
    QString name = QString::fromLatin1(kDefaultFontName);
    double size = kDefaultFontSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::uint32_t color = 0x000000;  // RGB
    bool operator==(const FontStyle&) const = default;
};

// Everything about a cell but its value.
struct CellStyle {
    QString numberFormat = QStringLiteral("General");
    FontStyle font;
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    VerticalAlignment vertical = VerticalAlignment::Bottom;
    bool wrapText = false;
    std::array<BorderStyle, 4> borders{};  // by BorderSide
    std::uint32_t fillColor = 0;           // RGB; used only when hasFill
    bool hasFill = false;
    bool locked = true;

    BorderStyle border(BorderSide side) const { return borders[std::size_t(side)]; }
    bool operator==(const CellStyle&) const = default;
};

struct CellStyleHash {
    std::size_t operator()(const CellStyle& style) const;
};

// The distinct styles of a workbook; cells refer to them by index, 0 being the
// default style. A style once added keeps its index.
class StyleTable {
  public:
    StyleTable();
    // Keeps the given indices; styles[0] must be the default style.
    explicit StyleTable(const std::vector<CellStyle>& styles);

    int intern(const CellStyle& style);
    const CellStyle& style(int index) const { return styles_[std::size_t(index)]; }
    const std::vector<CellStyle>& styles() const { return styles_; }

  private:
    std::vector<CellStyle> styles_;
    std::unordered_map<CellStyle, int, CellStyleHash> index_;
};

}  // namespace Spreadsheet
