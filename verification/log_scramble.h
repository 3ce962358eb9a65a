#pragma once

#include <QString>
#include <QStringView>

// The verification log is scrambled character by character, so that an editor
// does not show it as plain text while its lines and TAB-separated fields stay
// where they are.
namespace Globals {

// The printable ASCII characters from the blank to the tilde without the
// double quote, in code order (the blank first).
QStringView PlainAlphabet();
// The table the log is written with: each character of the plain alphabet once,
// the blank first. Files written under another table do not read back.
QStringView CipherAlphabet();

// Replaces each character of the plain alphabet but the blank by the cipher
// character in its place; every other character (blank, double quote, TAB, CR,
// LF, anything outside the alphabet) stays. The length never changes.
QString ScrambleText(QStringView text);
// The inverse of ScrambleText.
QString UnscrambleText(QStringView text);

}  // namespace Globals
