#pragma once

class QComboBox;

// A selector whose choice does something (most write to the meter) chooses
// with the mouse wheel only while it has the keyboard focus, and then steps
// as the arrow keys do. Without the focus a wheel turn over it is no choice:
// the selector neither takes the focus nor the turn, which goes on to the
// window beneath, so that what holds the selector scrolls as if it were not
// there.
namespace SelectorWheel {

void chooseOnlyWithFocus(QComboBox& selector);

}  // namespace SelectorWheel
