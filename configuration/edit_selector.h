#pragma once

class QComboBox;

// A selector with an edit field. Only a choice from its list is a choice: a
// click on an entry of the drop-down list, or the arrow keys, which step from
// the entry shown. Text typed into the field chooses nothing, however the
// editing ends (Enter, Tab, a click elsewhere, the window closing, a
// completion); the field keeps the text until the window shows a value again.
namespace EditSelector {

void makeEditable(QComboBox& selector);

}  // namespace EditSelector
