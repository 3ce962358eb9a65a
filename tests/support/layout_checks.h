#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QWidget>
#include <vector>

// How a window's controls are laid out: each inside its parent, none over
// another, and every text in the room that the style gives it (labels,
// buttons, check and option boxes, frame titles, value boxes, every entry of a
// selector's list and every cell of a grid or list), measured with each
// control's own font.
namespace LayoutChecks {

// A test failure for each shown control outside its parent or over a sibling.
void expectControlsApart(QWidget* window);

struct Cut {
    QString control;  // class and object name
    QString text;
    int needed = 0;
    int available = 0;
};

// The room a value box gives its text, in pixels.
int textRoom(const QLineEdit* box);

// Every text of `window`'s shown controls that does not fit, but for those
// in `unbounded` (a box for a path, say, whose text has no bound).
std::vector<Cut> cutTexts(QWidget* window, const QList<const QWidget*>& unbounded = {});

// The values in `values` that do not fit `box`.
std::vector<Cut> cutValues(const QLineEdit* box, const QStringList& values);

// Each of `candidates` shown in the box and measured: the widest.
QString widest(const QLineEdit* box, const QStringList& candidates);

// The texts of a table's cells in the rows and columns given (from 0) that
// do not show whole as the view draws them: a text that lacks a fraction of
// a pixel of its width is cut short, and the lines of a text need their
// height. A merged area's text has the area's room; the other cells under
// it do not show.
std::vector<Cut> cutCellTexts(const QTableView* view, int firstRow, int firstColumn, int lastRow,
                              int lastColumn);

// A test failure for each cut text of the window.
void expectTextsFit(QWidget* window, const QList<const QWidget*>& unbounded = {});

// A test failure for each value that does not fit its box.
void expectValuesFit(const QLineEdit* box, const QStringList& values);

}  // namespace LayoutChecks
