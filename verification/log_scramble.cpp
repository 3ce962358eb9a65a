#include "verification/log_scramble.h"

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

// The character at the same place of `to` as `c` has in `from`; the first
// place (the blank) and characters outside `from` map to themselves.
QString translate(QStringView text, QStringView from, QStringView to) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype at = from.indexOf(text[i]);
        out[i] = at > 0 ? to[at] : text[i];
    }
    return out;
}

}  // namespace

QStringView PlainAlphabet() { return plain(); }

QStringView CipherAlphabet() { return QStringView(Cipher, std::size(Cipher) - 1); }

QString ScrambleText(QStringView text) { return translate(text, PlainAlphabet(), CipherAlphabet()); }

QString UnscrambleText(QStringView text) { return translate(text, CipherAlphabet(), PlainAlphabet()); }

}  // namespace Globals
