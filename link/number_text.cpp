#include "link/number_text.h"

#include <algorithm>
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

// The leading number as from_chars takes it ("-12.5e3"); empty when the
// leading characters spell none.
std::string spelledLeadingNumber(QStringView text, qsizetype i) {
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
    if (!digits) return {};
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
    return spelled;
}

// from_chars reads "." whatever the C locale says; a leading "+" it does not
// take. A number out of range leaves the value 0.
std::from_chars_result readSpelled(const std::string& spelled, double& value) {
    const char* first = spelled.data();
    if (*first == '+') ++first;
    value = 0.0;
    return std::from_chars(first, spelled.data() + spelled.size(), value);
}

// The power of ten of a spelled number's first significant digit (at least
// one is not 0), as far as it matters: beyond a double's range either way.
long long decimalOrder(const std::string& spelled) {
    constexpr long long Far = 1000000;
    long long order = -1, exponent = 0;
    bool significant = false, afterPoint = false;
    std::size_t i = 0;
    for (; i < spelled.size() && spelled[i] != 'e'; ++i) {
        const char c = spelled[i];
        if (c == '.') afterPoint = true;
        if (c < '0' || c > '9') continue;
        if (c != '0') significant = true;
        if (!significant && afterPoint) --order;
        if (significant && !afterPoint) ++order;
    }
    bool negative = false;
    for (++i; i < spelled.size(); ++i) {
        if (spelled[i] == '-') negative = true;
        if (spelled[i] >= '0' && spelled[i] <= '9')
            exponent = std::min(Far, exponent * 10 + (spelled[i] - '0'));
    }
    return order + (negative ? -exponent : exponent);
}

}  // namespace

double leadingNumberValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (const std::optional<double> whole = plainWholeNumber(text, i)) return *whole;
    const std::string spelled = spelledLeadingNumber(text, i);
    if (spelled.empty()) return 0.0;
    double value = 0.0;
    readSpelled(spelled, value);
    return value;
}

bool startsWithNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return plainWholeNumber(text, i) || !spelledLeadingNumber(text, i).empty();
}

bool leadingNumberTooLarge(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (plainWholeNumber(text, i)) return false;
    const std::string spelled = spelledLeadingNumber(text, i);
    if (spelled.empty()) return false;
    double value = 0.0;
    if (readSpelled(spelled, value).ec != std::errc::result_out_of_range) return false;
    return decimalOrder(spelled) > 0;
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
