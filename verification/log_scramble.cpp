#include "verification/log_scramble.h"

#include <array>

namespace Globals {
namespace {

// Written once and never changed: every log on every PC was written with it.
constexpr char16_t Cipher[] =
    uR"( KTX^ugj2'1L]q@I)C`Pf\OEhzw<SWY6/R{J=sry#7H-x[p%;0Dm>vB!ob|kMV*8el_4?9d(}~,5U$c+GNtQnZa:3.iFA&)";

const QString& plain() {
    static const QString alphabet = [] {
        QString text;
        for (char16_t c = u' '; c <= u'~'; ++c)
            if (c != u'"') text += QChar(c);
        return text;
    }();
    return alphabet;
}

using AsciiMap = std::array<char16_t, 128>;

// The character at the same place of `to` as each ASCII character has in
// `from`; the first place (the blank) and characters outside `from` map to
// themselves.
AsciiMap asciiMap(QStringView from, QStringView to) {
    AsciiMap map{};
    for (char16_t c = 0; c < map.size(); ++c) {
        const qsizetype at = from.indexOf(QChar(c));
        map[c] = at > 0 ? to[at].unicode() : c;
    }
    return map;
}

// Both alphabets are ASCII, so every other character is kept.
QString translate(QStringView text, const AsciiMap& map) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = c < map.size() ? QChar(map[c]) : text[i];
    }
    return out;
}

}  // namespace

QStringView PlainAlphabet() { return plain(); }

QStringView CipherAlphabet() { return QStringView(Cipher, std::size(Cipher) - 1); }

QString ScrambleText(QStringView text) {
    static const AsciiMap map = asciiMap(PlainAlphabet(), CipherAlphabet());
    return translate(text, map);
}

QString UnscrambleText(QStringView text) {
    static const AsciiMap map = asciiMap(CipherAlphabet(), PlainAlphabet());
    return translate(text, map);
}

}  // namespace Globals
