#include "link/text_fields.h"

namespace Timer_wait {

QString GetTabField(const QString& line, int n) { return TabFieldView(line, n).toString(); }

QStringView TabFieldView(QStringView line, int n) {
    QStringView rest = line;
    for (; n > 1; --n) {
        const qsizetype tab = rest.indexOf(u'\t');
        if (tab < 0) break;  // no further field: the rest stays the last one
        rest = rest.mid(tab + 1);
    }
    const qsizetype tab = rest.indexOf(u'\t');
    return tab >= 0 ? rest.left(tab) : rest;
}

int InStrNth(QStringView find, int n, QStringView text) {
    // An empty text occurs nowhere; counting its matches would never move on.
    if (n < 1 || find.isEmpty()) return 0;
    qsizetype at = -1;
    for (; n > 0; --n) {
        at = text.indexOf(find, at + 1);
        if (at < 0) return 0;
    }
    return int(at) + 1;
}

}  // namespace Timer_wait

namespace Globals {

QString GetTabFieldPadded(const QString& line, int n, int width) {
    return Timer_wait::GetTabField(line, n).leftJustified(width, u' ');
}

}  // namespace Globals
