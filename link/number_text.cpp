#include "link/number_text.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace NumberText {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Up to 15 digits with no sign, point or exponent after them (register
// numbers, most values) spell a whole number that a double holds exactly: no
// conversion needed. Anything else is left to the full reading.
std::optional<double> plainWholeNumber(QStringView text, qsizetype start) {
    constexpr qsizetype MaxDigits = 15;
    long long whole = 0;
    qsizetype i = start;
    while (i < text.size() && i - start < MaxDigits && isDigit(text[i]))
        whole = whole * 10 + (text[i++].unicode() - u'0');
    if (i == start) return std::nullopt;
    if (i < text.size() && (isDigit(text[i]) || text[i] == u'.' || text[i] == u'e' || text[i] == u'E'))
        return std::nullopt;
    return static_cast<double>(whole);
}

}  // namespace

double leadingNumberValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (const std::optional<double> whole = plainWholeNumber(text, i)) return *whole;
    std::string spelled;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) spelled += char(text[i++].unicode());
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) {
        spelled += char(text[i++].unicode());
        digits = true;
    }
    if (i < text.size() && text[i] == u'.') {
        spelled += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            spelled += char(text[i++].unicode());
            digits = true;
        }
    }
    if (!digits) return 0.0;
    // An exponent counts only when digits follow it.
    if (i + 1 < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (text[j] == u'+' || text[j] == u'-') exponent += char(text[j++].unicode());
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) exponent += char(text[j++].unicode());
            spelled += exponent;
        }
    }
    // from_chars reads "." whatever the C locale says; a leading "+" it does not take.
    const char* first = spelled.data();
    if (*first == '+') ++first;
    double value = 0.0;
    std::from_chars(first, spelled.data() + spelled.size(), value);
    return value;
}

double roundHalfEven(double value) {
    if (std::trunc(value) == value) return value;  // whole already (or infinite)
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return rounded;
}

double wholeValue(QStringView text) { return roundHalfEven(leadingNumberValue(text)); }

}  // namespace NumberText
