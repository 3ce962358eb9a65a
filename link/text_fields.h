#pragma once

#include <QString>
#include <QStringView>

namespace Timer_wait {

// The n-th TAB-separated field (n from 1), untrimmed. n of 1 or less gives the
// first field, n beyond the last field the last one.
QString GetTabField(const QString& line, int n);
// The same field as a view into the line.
QStringView TabFieldView(QStringView line, int n);

// Position (from 1) of the n-th occurrence of `find` in `text`, occurrences
// may overlap; 0 when there are fewer, when n < 1 or when `find` is empty.
int InStrNth(QStringView find, int n, QStringView text);

}  // namespace Timer_wait

namespace Globals {

// GetTabField padded with blanks to `width`; a longer field stays whole.
QString GetTabFieldPadded(const QString& line, int n, int width);

}  // namespace Globals
