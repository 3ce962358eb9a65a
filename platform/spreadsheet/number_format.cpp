/*
 * Renders cell values through spreadsheet number-format codes. renderNumber splits a code into
 * ";"-separated sections and picks one by the value's sign or zero; tokenize then breaks that
 * section into literal text, code characters and elapsed fields. A section with a date or time
 * letter goes to renderDate, which joins letter runs into fields filled from the serial's
 * date-time. Any other section becomes a NumberPattern, whose digits renderDigits lays out from
 * fixedHalfUp's decimal strings. render sends text through the fourth section or a sole one.
 */
#include "platform/spreadsheet/number_format.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

#include "platform/spreadsheet/date_serial.h"

namespace Spreadsheet::NumberFormat {
namespace {

// What a cell shows for a number its date or time code cannot show, as
// spreadsheets fill such a cell with "#".
const QString kOverflowText = QStringLiteral("########");

// Splits at ";" outside quotes, brackets and escapes.
QStringList sections(const QString& code) {
    QStringList parts;
    QString current;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // An escape is kept whole, backslash included, so that an escaped ";" does not split and
        // tokenize still sees the escape.
        if (c == u'\\' && !quoted && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u'[') ++bracket;
        if (!quoted && c == u']' && bracket > 0) --bracket;
        if (c == u';' && !quoted && bracket == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last part is always added: an empty code gives one empty section, and "0;" gives "0" and
    // an empty second.
    parts << current;
    return parts;
}

// A section broken into literal text and the characters that carry meaning.
struct Token {
    enum Kind {
        Literal,
        Code,
        Elapsed,  // "[h]", "[mm]", "[ss]": hours, minutes or seconds in all, the letters in lower case
    } kind;
    QString text;
};

// "h", "mm", "SS": one of the letters of an elapsed-time field, repeated.
bool isElapsedField(const QString& inside) {
    if (inside.isEmpty()) return false;
    const QChar letter = inside[0].toLower();
    if (letter != u'h' && letter != u'm' && letter != u's') return false;
    for (const QChar c : inside)
        if (c.toLower() != letter) return false;
    return true;
}

std::vector<Token> tokenize(const QString& section) {
    std::vector<Token> tokens;
    const auto literal = [&tokens](const QString& text) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += text;
        else
            tokens.push_back({Token::Literal, text});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // Quoted text is literal without its quotes; an unclosed quote runs to the end of the
            // section.
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal(QString(section[++i]));
        } else if (c == u'_' && i + 1 < section.size()) {
            literal(QStringLiteral(" "));
            ++i;
        } else if (c == u'*' && i + 1 < section.size()) {
            ++i;  // fill character: no room to repeat it in a fixed layout
        } else if (c == u'[') {
            // Brackets are dropped with their contents unless they hold an elapsed field, which is
            // kept lower-cased; an unclosed "[" swallows the rest of the section.
            const qsizetype end = section.indexOf(u']', i);
            const QString inside = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            // Colours and conditions are not rendered.
            if (isElapsedField(inside)) tokens.push_back({Token::Elapsed, inside.toLower()});
            i = end < 0 ? section.size() : end;
        } else if (QStringLiteral("0#?.,%Ee+-/").contains(c) || c.isLetter() || c == u'@' || c == u':') {
            // Every letter becomes its own Code token, so "General", "AM/PM" and date letters
            // arrive one character at a time.
            tokens.push_back({Token::Code, QString(c)});
        } else {
            literal(QString(c));
        }
    }
    return tokens;
}

bool sectionIsDate(const QString& section) {
    for (const Token& t : tokenize(section)) {
        if (t.kind == Token::Elapsed) return true;
        if (t.kind != Token::Code) continue;
        const QChar c = t.text[0].toLower();
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') return true;
    }
    return false;
}

// A magnitude as fixed decimals, taken to 15 significant digits as
// spreadsheets hold numbers and rounded half away from zero (1.25 -> "1.3").
QString fixedHalfUp(double magnitude, int decimals) {
    if (magnitude == 0 || magnitude >= 1e15) return QString::number(magnitude, 'f', decimals);
    const QString scientific = QString::number(magnitude, 'e', 14);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e);
    digits.remove(u'.');
    // Digits before the point: 1.25 gives "125000000000000" with 1. For 0.004 the exponent is -3,
    // so -2, and two zeros are prepended to line the digits up with the point.
    int integerDigits = scientific.mid(e + 1).toInt() + 1;
    if (integerDigits < 0) {
        digits.prepend(QString(-integerDigits, u'0'));
        integerDigits = 0;
    }
    // The digits are padded with zeros so that digits[keep] exists even past the 15th.
    const int keep = integerDigits + decimals;
    while (digits.size() <= keep) digits.append(u'0');
    // Only the first dropped digit decides, and since the magnitude has no sign this rounds half
    // away from zero: 1.25 to one decimal keeps "12", sees "5" and gives "13".
    const bool up = digits[keep] >= u'5';
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        // A carry runs through 9s, and when every kept digit was 9 a leading 1 is added: 9.96 to
        // one decimal gives "99", then "100" with two integer digits, "10.0".
        for (; i >= 0 && digits[i] == u'9'; --i) digits[i] = u'0';
        if (i < 0) {
            digits.prepend(u'1');
            ++integerDigits;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
        }
    }
    QString whole = digits.left(integerDigits);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    return decimals > 0 ? whole + u'.' + digits.mid(integerDigits) : whole;
}

QString generalNumber(double value, QChar point) {
    if (value == 0) return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    QString text;
    // General fills about ten significant digits: from 1e11 up or below 1e-9 in scientific
    // notation with at most five decimals, otherwise in fixed notation.
    if (magnitude >= 1e11 || magnitude < 1e-9) {
        text = QString::number(value, 'E', 5);
        // "1.50000E+12" -> "1.5E+12"
        const qsizetype e = text.indexOf(u'E');
        QString mantissa = text.left(e);
        while (mantissa.endsWith(u'0')) mantissa.chop(1);
        if (mantissa.endsWith(u'.')) mantissa.chop(1);
        text = mantissa + text.mid(e);
    } else {
        // Decimals fill ten digits in all: 1/3 has one integer digit and gets nine decimals,
        // "0.333333333"; 123.456 gets seven, "123.4560000", trimmed to "123.456".
        const int integerDigits = std::max(1, int(std::floor(std::log10(magnitude))) + 1);
        text = fixedHalfUp(magnitude, std::max(0, 10 - integerDigits));
        if (value < 0) text.prepend(u'-');
        if (text.contains(u'.')) {
            while (text.endsWith(u'0')) text.chop(1);
            if (text.endsWith(u'.')) text.chop(1);
        }
        if (text == QLatin1String("-0")) text = QStringLiteral("0");
    }
    text.replace(u'.', point);
    return text;
}

// The layout of a number section: what stands before, inside and after the digits.
struct NumberPattern {
    // Literal text and other characters before the first placeholder, and after the digits end.
    QString prefix, suffix;
    QString integerPart;   // 0 # ? and ","
    QString fractionPart;  // 0 # ?
    bool hasPoint = false;
    bool grouping = false;
    int thousandsDivisions = 0;  // each "," that ends the digits divides by 1,000
    int percents = 0;
    bool exponent = false;
    bool exponentSign = false;  // "E+" shows "+" for positive exponents
    int exponentDigits = 0;
    bool general = false;
    bool textPlaceholder = false;
};

bool isDigitPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

// Flags track the walk: inDigits among placeholders, afterDigits once something else has ended
// them, inFraction after the point. In "#,##0," the first comma is followed by "#", so it groups;
// the last is counted at the end as one division.
NumberPattern parseNumberPattern(const QString& section) {
    NumberPattern p;
    const std::vector<Token> tokens = tokenize(section);
    bool inDigits = false, afterDigits = false, inFraction = false;
    // Commas among the digits: a comma before another integer digit groups
    // thousands, the others divide by 1,000 ("#,##0," shows thousands).
    int commas = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool comma = t.kind == Token::Code && t.text == u",";
        // Commas are judged on the next non-comma token, as grouping or as division.
        if (commas > 0 && !comma) {
            if (t.kind == Token::Code && !inFraction && isDigitPlaceholder(t.text[0]))
                p.grouping = true;
            else
                p.thousandsDivisions += commas;
            commas = 0;
        }
        // Chosen before this token changes the flags, so a "%" or "@" right after placeholders
        // goes to the suffix.
        QString& outside = (inDigits || afterDigits) ? p.suffix : p.prefix;
        if (t.kind == Token::Literal) {
            // Placeholders after a literal are no longer digits: in "0 0", the second "0" joins
            // the suffix as text.
            if (inDigits) afterDigits = true, inDigits = false;
            (afterDigits ? p.suffix : p.prefix) += t.text;
            continue;
        }
        const QChar c = t.text[0];
        // Any "g" letter counts when "General" appears anywhere in the section; it and up to six
        // following Code tokens are consumed, and later text goes to the suffix.
        if (c.toLower() == u'g' && section.mid(0).contains(QLatin1String("General"), Qt::CaseInsensitive)) {
            // "General" spelled out inside the section
            p.general = true;
            std::size_t skip = 1;
            while (i + skip < tokens.size() && skip < 7 && tokens[i + skip].kind == Token::Code) ++skip;
            i += skip - 1;
            afterDigits = true;
            continue;
        }
        if (afterDigits && !p.exponent && isDigitPlaceholder(c)) {
            p.suffix += c;
            continue;
        }
        if (isDigitPlaceholder(c)) {
            inDigits = true;
            (inFraction ? p.fractionPart : p.integerPart) += c;
        } else if (c == u'.' && !afterDigits && !inFraction) {
            // Only the first point before the digits end opens the fraction; a second one falls
            // through to plain text.
            inDigits = true;
            inFraction = true;
            p.hasPoint = true;
        } else if (comma && inDigits) {
            // Only among digits: a comma before any placeholder falls through to the prefix as
            // text.
            ++commas;
        } else if (c == u'%') {
            ++p.percents;
            outside += c;
            if (inDigits) afterDigits = true, inDigits = false;
        } else if ((c == u'E' || c == u'e') && inDigits && i + 1 < tokens.size() &&
                   (tokens[i + 1].text == u"+" || tokens[i + 1].text == u"-")) {
            // An "E" after placeholders, followed by "+" or "-", starts the exponent, and the "0"s
            // after the sign set its minimum digits: "0.00E+00" gives two, with a "+" on positive
            // exponents.
            p.exponent = true;
            p.exponentSign = tokens[i + 1].text == u"+";
            ++i;
            while (i + 1 < tokens.size() && tokens[i + 1].text == u"0") ++p.exponentDigits, ++i;
            inDigits = false;
            afterDigits = true;
        } else if (c == u'@') {
            p.textPlaceholder = true;
            outside += c;
        } else {
            // Any other code character, such as "/", ":" or an unquoted letter, shows as text and
            // ends the digits.
            if (inDigits) afterDigits = true, inDigits = false;
            (afterDigits ? p.suffix : p.prefix) += c;
        }
    }
    p.thousandsDivisions += commas;
    return p;
}

QString groupThousands(const QString& digits, QChar point) {
    // The grouping mark is the other of "." and "," to the decimal point.
    const QChar mark = point == u',' ? u'.' : point == u'.' ? u',' : u' ';
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A mark goes before every third digit counted from the right: "1234567" gives
        // "1,234,567". With a point other than "." or "," the mark is a space.
        if (i > 0 && (n - i) % 3 == 0) out += mark;
        out += digits[i];
    }
    return out;
}

// The magnitude divided by 10^exponent, in two steps where 10^exponent
// alone would overflow or vanish (the exponent of the smallest numbers).
double dividedByPowerOfTen(double magnitude, int exponent) {
    constexpr int kSafe = 300;
    // 10^300 and 10^-300 are both normal doubles. An exponent such as -320 is split into -160
    // twice, as 10^320 alone would be infinite.
    if (std::abs(exponent) <= kSafe) return magnitude / std::pow(10.0, exponent);
    const int half = exponent / 2;
    return magnitude / std::pow(10.0, half) / std::pow(10.0, exponent - half);
}

// fixedHalfUp of magnitude * 10^shift, made by moving the decimal point of
// the digits, so that a large value multiplied by a "%" cannot overflow.
QString fixedShifted(double magnitude, int decimals, int shift) {
    if (shift == 0) return fixedHalfUp(magnitude, decimals);
    // Rounding the unscaled value at decimals + shift places is rounding the scaled one at
    // decimals places. For 0.125 under "0.0%", "0.125" moves two digits across the point to "012",
    // is stripped to "12" and gets ".5", giving "12.5".
    const QString text = fixedHalfUp(magnitude, decimals + shift);
    const qsizetype point = text.indexOf(u'.');
    QString whole = text.left(point) + text.mid(point + 1, shift);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    return decimals > 0 ? whole + u'.' + text.mid(point + 1 + shift) : whole;
}

// Renders a magnitude (not negative) by the pattern's digits. Each "%"
// multiplies by 100; the shift is made on the decimal digits or exponent.
QString renderDigits(double magnitude, const NumberPattern& p, QChar point) {
    if (p.thousandsDivisions > 0) magnitude = dividedByPowerOfTen(magnitude, 3 * p.thousandsDivisions);
    int shift = 2 * p.percents;
    int exponentValue = 0;
    if (p.exponent && magnitude != 0) {
        const int integerPlaces =
            std::max<int>(1, int(p.integerPart.count(u'0') + p.integerPart.count(u'#')));
        // The scale leaves as many integer digits as the pattern has "0" and "#": 12345 under
        // "0.00E+00" scales by 4 and shows "1.23E+04"; under "##0.0E+0" it scales by 2 and shows
        // "123.5E+2".
        const int scale = int(std::floor(std::log10(magnitude))) - (integerPlaces - 1);
        magnitude = dividedByPowerOfTen(magnitude, scale);
        exponentValue = scale + shift;
        shift = 0;
    }
    const int decimals = int(p.fractionPart.size());
    QString fixed = fixedShifted(magnitude, decimals, shift);
    QString integerDigits = fixed.section(u'.', 0, 0);
    QString fraction = decimals > 0 ? fixed.section(u'.', 1, 1) : QString();

    const int minimumInteger = int(p.integerPart.count(u'0'));
    // Without a "0" integer placeholder, a zero integer part vanishes: "#.00" shows 0.5 as ".50".
    if (integerDigits == u"0" && minimumInteger == 0) integerDigits.clear();
    while (integerDigits.size() < minimumInteger) integerDigits.prepend(u'0');
    // "?" places pad on the left with spaces, and the width counts any grouping marks.
    const int padded = int(p.integerPart.count(u'?'));
    if (p.grouping) integerDigits = groupThousands(integerDigits, point);
    while (integerDigits.size() < minimumInteger + padded) integerDigits.prepend(u' ');

    // Trailing zero decimals are cleared from the right until a nonzero digit or a "0"
    // placeholder: under "0.0#", 1.5 gives "50" and then "5".
    for (int i = decimals - 1; i >= 0; --i) {
        const QChar placeholder = p.fractionPart[i];
        if (fraction[i] != u'0' || placeholder == u'0') break;
        if (placeholder == u'#') fraction.chop(1);
        if (placeholder == u'?') fraction[i] = u' ';
    }
    QString text = integerDigits;
    if (p.hasPoint) text += point + fraction;
    if (p.exponent) {
        // Padded to the count of "0"s after the sign; a longer exponent keeps all its digits.
        QString e = QString::number(std::abs(exponentValue)).rightJustified(p.exponentDigits, u'0');
        text += QStringLiteral("E") +
                (exponentValue < 0 ? QStringLiteral("-")
                 : p.exponentSign  ? QStringLiteral("+")
                                   : QString()) +
                e;
    }
    return text;
}

QString renderNumberSection(double value, const QString& section, bool signShown, QChar point) {
    const NumberPattern p = parseNumberPattern(section);
    // With the negative section in use, signShown is false and that section's own text carries any
    // sign.
    const QString sign = value < 0 && signShown ? QStringLiteral("-") : QString();
    QString prefix = p.prefix, suffix = p.suffix;
    prefix.remove(u'@');
    suffix.remove(u'@');
    if (p.general) return sign + prefix + generalNumber(std::fabs(value), point) + suffix;
    // A section without placeholders shows only its text, and an empty section shows nothing.
    if (p.integerPart.isEmpty() && p.fractionPart.isEmpty() && !p.hasPoint) return prefix + suffix;
    QString digits = renderDigits(std::fabs(value), p, point);
    // A value that rounds to zero shows no minus sign.
    bool allZero = true;
    for (QChar c : digits)
        if (c.isDigit() && c != u'0') allZero = false;
    return (allZero ? QString() : sign) + prefix + digits + suffix;
}

// Hours, minutes or seconds in all ("[h]" of 1.5 days is 36), at least as
// many digits as the field has letters.
QString elapsedField(const QString& field, qint64 totalSeconds) {
    // Strips the brackets: "[mm]" gives "mm", counted in minutes in all rather than the minute of
    // the hour.
    const QString letters = field.mid(1, field.size() - 2);
    const qint64 unit = letters[0] == u'h' ? 3600 : letters[0] == u'm' ? 60 : 1;
    // Truncated, and zero-padded to the letter count: "[ss]" of 5 seconds is "05".
    return QString::number(totalSeconds / unit).rightJustified(letters.size(), u'0');
}

QString renderDate(double serial, const QString& section) {
    // Shown to the second, rounded as spreadsheets do.
    const double shown = std::round(serial * 86400.0) / 86400.0;
    // Rounding first carries a time just short of midnight into the next day: 0.99999999 becomes
    // 1.0, day 1 at 00:00:00. Negative serials and those past 9999 show the overflow text.
    if (!serialShowsAsDate(shown)) return kOverflowText;
    const QDateTime dt = dateTimeFromSerial(shown);
    const qint64 totalSeconds = std::llround(shown * 86400.0);
    const std::vector<Token> tokens = tokenize(section);
    // One AM/PM or A/P anywhere in the section turns every hour field to 12-hour.
    bool twelveHour = section.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                      section.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString out;
    // Runs of the same letter form one field ("mm", "yyyy").
    std::vector<QString> fields;
    std::vector<bool> isField;
    // Fields are literal text, elapsed fields in brackets, runs of one letter lower-cased ("MMM"
    // gives "mmm"), AM/PM or A/P, and other code characters kept as text.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Literal) {
            fields.push_back(tokens[i].text);
            isField.push_back(false);
            continue;
        }
        if (tokens[i].kind == Token::Elapsed) {
            fields.push_back(u'[' + tokens[i].text + u']');
            isField.push_back(true);
            continue;
        }
        const QChar c = tokens[i].text[0].toLower();
        if (QStringLiteral("ymdhs").contains(c)) {
            QString run = QString(c);
            while (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Code &&
                   tokens[i + 1].text[0].toLower() == c)
                run += c, ++i;
            fields.push_back(run);
            isField.push_back(true);
        } else if (c == u'a' && (section.mid(0).contains(QLatin1String("AM/PM"), Qt::CaseInsensitive))) {
            fields.push_back(QStringLiteral("AM/PM"));
            isField.push_back(true);
            i += 4;
        } else if (c == u'a' && section.contains(QLatin1String("A/P"), Qt::CaseInsensitive)) {
            fields.push_back(QStringLiteral("A/P"));
            isField.push_back(true);
            i += 2;
        } else {
            fields.push_back(tokens[i].text);
            isField.push_back(false);
        }
    }
    // The letter of a field, elapsed ones too ("[h]" is an hour field).
    const auto letterOf = [&](std::size_t index) {
        const QString& f = fields[index];
        // An elapsed field's letter comes after its bracket, so in "[h]:mm" the "mm" reads as
        // minutes.
        return f[0] == u'[' ? f[1] : f[0];
    };
    // "m" after an hour or before a second field is minutes.
    const auto isMinute = [&](std::size_t index) {
        // The nearest field before, past any literal, must be an hour, or the nearest field after
        // must be a second: "h:mm" and "mm:ss" give minutes, "mm/dd" gives months.
        for (std::size_t j = index; j-- > 0;) {
            if (!isField[j]) continue;
            if (letterOf(j) == u'h') return true;
            break;
        }
        for (std::size_t j = index + 1; j < fields.size(); ++j) {
            if (!isField[j]) continue;
            if (letterOf(j) == u's') return true;
            break;
        }
        return false;
    };
    // Day and month names are English whatever the decimal point or system locale.
    const QLocale english(QLocale::English);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString& f = fields[i];
        if (!isField[i]) {
            out += f;
            continue;
        }
        const int n = int(f.size());
        const QDate d = dt.date();
        const QTime t = dt.time();
        // Fields start with a lower-case letter, with "[" for elapsed ones, or with "A" for AM/PM
        // and A/P.
        switch (f[0].unicode()) {
            case '[':
                out += elapsedField(f, totalSeconds);
                break;
            case 'y':
                out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0')
                              : QString::number(d.year());
                break;
            case 'd':
                if (n == 1)
                    out += QString::number(d.day());
                else if (n == 2)
                    out += QString::number(d.day()).rightJustified(2, u'0');
                else if (n == 3)
                    out += english.dayName(d.dayOfWeek(), QLocale::ShortFormat);
                else
                    out += english.dayName(d.dayOfWeek(), QLocale::LongFormat);
                break;
            case 'm':
                // Only one or two letters can be minutes; "mmm" names the month, "mmmm" gives its
                // full name and five or more its first letter.
                if (n <= 2 && isMinute(i))
                    out += n == 1 ? QString::number(t.minute())
                                  : QString::number(t.minute()).rightJustified(2, u'0');
                else if (n == 1)
                    out += QString::number(d.month());
                else if (n == 2)
                    out += QString::number(d.month()).rightJustified(2, u'0');
                else if (n == 3)
                    out += english.monthName(d.month(), QLocale::ShortFormat);
                else if (n == 4)
                    out += english.monthName(d.month(), QLocale::LongFormat);
                else
                    out += english.monthName(d.month(), QLocale::ShortFormat).left(1);
                break;
            case 'h': {
                int hour = t.hour();
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out += n == 1 ? QString::number(hour) : QString::number(hour).rightJustified(2, u'0');
                break;
            }
            case 's':
                out += n == 1 ? QString::number(t.second())
                              : QString::number(t.second()).rightJustified(2, u'0');
                break;
            case 'A':
                out += f == u"AM/PM" ? (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"))
                                     : (t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P"));
                break;
            default:
                out += f;
        }
    }
    return out;
}

}  // namespace

bool isDateFormat(const QString& code) {
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) return false;
    return sectionIsDate(sections(code).first());
}

QString renderNumber(double value, const QString& code, QChar decimalPoint) {
    // NaN and infinities show as an error text before any section is read.
    if (!std::isfinite(value)) return QStringLiteral("#NUM!");
    const QStringList parts = sections(code.isEmpty() ? QStringLiteral("General") : code);
    QString section = parts[0];
    bool signShown = true;
    // A negative takes the second section if it is non-empty, and zero takes the third: "0;(0)"
    // shows -5 as "(5)", and "0;-0;" shows zero as nothing.
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty()) {
        section = parts[1];
        signShown = false;
    } else if (value == 0 && parts.size() >= 3) {
        section = parts[2];
    }
    // The chosen section alone decides between date and number, so a negative under a date section
    // shows the overflow text.
    if (sectionIsDate(section)) return renderDate(value, section);
    return renderNumberSection(value, section, signShown, decimalPoint);
}

QString render(const Cell& cell, const QString& code, QChar decimalPoint) {
    switch (cell.kind) {
        case ValueKind::Empty:
            return {};
        case ValueKind::Number:
        case ValueKind::DateTime:
            return renderNumber(cell.number, code, decimalPoint);
        case ValueKind::Text: {
            const QStringList parts = sections(code);
            // Text takes the fourth section, or the only one; with two or three sections none
            // applies and the text shows as it is.
            QString section = parts.size() >= 4 ? parts[3] : parts.size() == 1 ? parts[0] : QString();
            if (!section.contains(u'@')) return cell.text;
            QString out;
            for (const Token& t : tokenize(section)) {
                // "@" gives the text, literal tokens give their text and other code characters
                // give nothing: "\"Name: \"@" around "x" gives "Name: x".
                out += t.text == u"@" ? cell.text : t.kind == Token::Literal ? t.text : QString();
                // A code that repeats "@" must not multiply a long text past what a cell holds.
                if (out.size() > kMaxCellText) return out.left(kMaxCellText);
            }
            return out;
        }
    }
    return {};
}

}  // namespace Spreadsheet::NumberFormat
