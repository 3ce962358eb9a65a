#pragma once

#include <QString>

namespace Reports {

// The sentence for one event text of the meter's event log ("29 0.5" ->
// "Cutoff set to 0.5"): the text itself when it starts with no register
// number, empty text for a register that the log's table does not hold.
QString DecodeEventText(const QString& eventText);

}  // namespace Reports
