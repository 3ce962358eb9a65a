#include "configuration/edit_selector.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace EditSelector {

void makeEditable(QComboBox& selector) {
    selector.setEditable(true);
    selector.setInsertPolicy(QComboBox::NoInsert);
    // When the editing ends, an editable combo box looks the typed text up in
    // its list and makes a match the current entry, with `activated` as if it
    // had been chosen; its completer's choice does the same. Both ways start at
    // the edit field and the completer, so cutting them from the combo box
    // leaves `activated` to the drop-down list and the arrow keys.
    QLineEdit* field = selector.lineEdit();
    QObject::disconnect(field, &QLineEdit::returnPressed, &selector, nullptr);
    QObject::disconnect(field, &QLineEdit::editingFinished, &selector, nullptr);
    if (QCompleter* completer = field->completer())
        QObject::disconnect(completer, nullptr, &selector, nullptr);
}

}  // namespace EditSelector
