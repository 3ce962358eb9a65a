/*
 * Estimates whether Qt controls show their texts whole, for layout tests. For each kind of control
 * it works out the pixels a text needs from font and style metrics and compares that with the room
 * the control has, keeping a Cut for each shortfall. cutTexts walks a window's visible controls
 * and hands each to check. cutCellTexts measures a range of table cells, including merged areas
 * and row heights. The expect functions turn cuts into test failures through report.
 * expectControlsApart checks placement instead: every visible control inside its parent and no two
 * siblings overlapping, unless one lies inside a group box.
 */
#include "tests/support/layout_checks.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace LayoutChecks {

namespace {

// A line edit keeps two pixels of room at each side of its text, and scrolls
// once the cursor behind the last character would leave the room.
constexpr int LineEditMargin = 2;
constexpr int CursorWidth = 1;

// Gives the class name followed by the object name when one is set, e.g. "QLabel title", to tell
// controls apart in failure messages.
QString nameOf(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += " " + w->objectName();
    return name;
}

// The text as drawn: "&&" stands for "&", a single "&" marks a mnemonic.
QString drawnText(QString text) {
    // Doubled ampersands are parked on a placeholder first so that removing single ones does not
    // eat them: "Save && &Close" becomes "Save & Close".
    text.replace("&&", QChar(0x1));
    text.remove('&');
    return text.replace(QChar(0x1), "&");
}

// Multi-line text needs the width of its widest line, measured in whole-pixel advances.
int widthOf(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// An item view cuts a cell's text with "..." once its exact width passes the
// room by any fraction of a pixel.
int exactWidthOf(const QFontMetrics& fm, const QString& text) {
    const QFontMetricsF exact(fm);
    qreal widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, exact.horizontalAdvance(line));
    // Rounding up makes any fraction count as a full pixel: a widest line of 80.2 px needs 81.
    return int(std::ceil(widest));
}

void add(std::vector<Cut>& cuts, const QWidget* w, const QString& text, int needed, int available) {
    // Only a real shortfall is recorded; a text that needs exactly its room fits.
    if (needed > available) cuts.push_back({nameOf(w), text, needed, available});
}

void checkLabel(std::vector<Cut>& cuts, const QLabel* l) {
    if (l->text().isEmpty()) return;
    const QRect room =
        l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
    int indent = l->indent();
    // A negative indent means the label derives its own: half the width of an "x" when it has a
    // frame, none otherwise.
    if (indent < 0) indent = l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance('x') / 2 : 0;
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (l->wordWrap()) {
        // A word-wrapping label can always narrow its lines, so only its height is checked,
        // against the height it needs at its current width.
        add(cuts, l, l->text(), l->heightForWidth(l->width()), l->height());
        return;
    }
    int width = 0;
    int lines = 1;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        // Rich text is laid out by a margin-free QTextDocument in the label's font, and its ideal
        // width is rounded up.
        width = int(std::ceil(doc.idealWidth()));
    } else {
        // A label takes "&" as a mnemonic only when it has a buddy.
        width = widthOf(l->fontMetrics(), l->buddy() ? drawnText(l->text()) : l->text());
        lines = int(l->text().count('\n')) + 1;
    }
    // The indent only counts when the text is not centred horizontally.
    add(cuts, l, l->text(), width + (l->alignment() & Qt::AlignHCenter ? 0 : indent), room.width());
    const QFontMetrics& fm = l->fontMetrics();
    // One line needs the font's height, and each further line a line spacing: three lines at
    // height 16 and spacing 18 need 16 + 2 × 18 = 52 px.
    add(cuts, l, l->text() + " (height)", fm.height() + fm.lineSpacing() * (lines - 1), room.height());
}

void checkPushButton(std::vector<Cut>& cuts, const QPushButton* b) {
    if (b->text().isEmpty()) return;
    const QStyle* style = b->style();
    int needed = widthOf(b->fontMetrics(), drawnText(b->text()));
    // On top of the text a button needs the style's button margin, a frame on each side, a default
    // indicator on each side when it is auto-default, and the icon's width plus 4 px when it has
    // an icon.
    needed += style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    if (b->autoDefault()) needed += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, b);
    if (!b->icon().isNull()) needed += b->iconSize().width() + 4;
    add(cuts, b, b->text(), needed, b->width());
}

void checkIndicatorButton(std::vector<Cut>& cuts, const QAbstractButton* b, QStyle::ContentsType type) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    // For check boxes and radio buttons, the style grows the text size (with mnemonics applied) by
    // its indicator and spacing.
    const int needed = b->style()->sizeFromContents(type, &option, text, b).width();
    add(cuts, b, b->text(), needed, b->width());
}

void checkGroupBox(std::vector<Cut>& cuts, const QGroupBox* g) {
    if (g->title().isEmpty()) return;
    // The title's place as the style draws it, which must hold the whole text
    // and lie inside the frame.
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.textAlignment = g->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isFlat()) option.features |= QStyleOptionFrame::Flat;
    if (g->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    const int text = g->fontMetrics().size(Qt::TextShowMnemonic, g->title()).width();
    // The title's left edge plus the wider of the style's title rect and the text must fit within
    // the group box's width.
    add(cuts, g, g->title(), title.left() + std::max(title.width(), text), g->width());
}

void checkLineEdit(std::vector<Cut>& cuts, const QLineEdit* e) {
    const QWidget* owner = e->parentWidget();
    // Line edits inside a combo box are measured as the combo's entries, and those inside spin
    // boxes are not checked here.
    if (qobject_cast<const QComboBox*>(owner) || qobject_cast<const QAbstractSpinBox*>(owner)) return;
    if (e->displayText().isEmpty()) return;
    add(cuts, e, e->displayText(), e->fontMetrics().horizontalAdvance(e->displayText()) + CursorWidth,
        textRoom(e));
}

void checkComboBox(std::vector<Cut>& cuts, const QComboBox* c) {
    int room = 0;
    int spare = 0;
    // An editable combo shows its entries in its line edit, with room for the cursor. A fixed
    // combo draws them in the style's edit field.
    if (const QLineEdit* edit = c->lineEdit()) {
        room = textRoom(edit);
        spare = CursorWidth;
    } else {
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = false;
        option.frame = c->hasFrame();
        option.subControls = QStyle::SC_All;
        // The entry is drawn a pixel in from each side of the field.
        room = c->style()
                   ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c)
                   .width() -
               2;
    }
    QStringList entries;
    for (int i = 0; i < c->count(); ++i) entries << c->itemText(i);
    // An editable combo can show a current text that is not one of its items, so that text is
    // measured as well.
    if (c->isEditable() && !entries.contains(c->currentText())) entries << c->currentText();
    for (const QString& entry : entries) {
        if (entry.isEmpty()) continue;
        add(cuts, c, entry, c->fontMetrics().horizontalAdvance(entry) + spare, room);
    }
}

// The room of a cell's text: its column less the grid line, less the margin
// the style keeps at each side of an item's text; a list's room is its
// viewport, which shows an entry whole without scrolling sideways. A cell
// that spans columns has their room.
int cellRoom(const QAbstractItemView* view, int row, int column) {
    // The style's focus-frame margin plus one pixel is kept at each side of a cell's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    if (auto* table = qobject_cast<const QTableView*>(view)) {
        int width = 0;
        // The max with 1 keeps a cell whose span reads as 0 measured over its own column.
        for (int c = column; c < column + std::max(1, table->columnSpan(row, column)); ++c)
            width += table->columnWidth(c);
        return width - (table->showGrid() ? 1 : 0) - 2 * margin;
    }
    return view->viewport()->width() - 2 * margin;
}

void checkItemView(std::vector<Cut>& cuts, const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    // A header shares its table's model but shows only the sections' names.
    if (!model || qobject_cast<const QHeaderView*>(view)) return;
    const auto* table = qobject_cast<const QTableView*>(view);
    // Every row and column of the model is measured, whether on screen or not, so the cost grows
    // with the model. Hidden table columns are skipped.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            if (table && table->isColumnHidden(column)) continue;
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const QVariant font = index.data(Qt::FontRole);
            // A cell's own font, when the model gives one, replaces the view's font for measuring.
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view->font());
            add(cuts, view, QStringLiteral("%1 (row %2, column %3)").arg(text).arg(row).arg(column),
                exactWidthOf(fm, text), cellRoom(view, row, column));
        }
}

void check(std::vector<Cut>& cuts, QWidget* w) {
    // Widgets of any other kind produce no cuts.
    if (auto* l = qobject_cast<QLabel*>(w))
        checkLabel(cuts, l);
    else if (auto* b = qobject_cast<QPushButton*>(w))
        checkPushButton(cuts, b);
    else if (auto* c = qobject_cast<QCheckBox*>(w))
        checkIndicatorButton(cuts, c, QStyle::CT_CheckBox);
    else if (auto* r = qobject_cast<QRadioButton*>(w))
        checkIndicatorButton(cuts, r, QStyle::CT_RadioButton);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        checkGroupBox(cuts, g);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        checkLineEdit(cuts, e);
    else if (auto* box = qobject_cast<QComboBox*>(w))
        checkComboBox(cuts, box);
    else if (auto* view = qobject_cast<QAbstractItemView*>(w))
        checkItemView(cuts, view);
}

// A control drawn inside a frame of the same parent, as a grid on its frame.
bool framedIn(const QWidget* control, const QWidget* frame) {
    // Only a group box counts as a frame, and only when its geometry holds the whole control.
    return qobject_cast<const QGroupBox*>(frame) && frame->geometry().contains(control->geometry());
}

}  // namespace

// Computes the room a line edit has for its text. The style's contents rect for a sunken frame,
// less the text margins, less LineEditMargin at each side: a contents width of 100 px with no text
// margins leaves 96 px.
int textRoom(const QLineEdit* box) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    return contents.marginsRemoved(box->textMargins()).width() - 2 * LineEditMargin;
}

// The window itself is always checked. Its children are checked only when visible relative to it,
// and the controls in unbounded are skipped.
std::vector<Cut> cutTexts(QWidget* window, const QList<const QWidget*>& unbounded) {
    std::vector<Cut> cuts;
    QList<QWidget*> controls = window->findChildren<QWidget*>();
    controls.prepend(window);
    for (QWidget* w : controls)
        if ((w == window || w->isVisibleTo(window)) && !unbounded.contains(w)) check(cuts, w);
    return cuts;
}

// Checks values the box may be given later rather than the text it shows now, each against the
// same room.
std::vector<Cut> cutValues(const QLineEdit* box, const QStringList& values) {
    std::vector<Cut> cuts;
    for (const QString& value : values)
        add(cuts, box, value, box->fontMetrics().horizontalAdvance(value) + CursorWidth, textRoom(box));
    return cuts;
}

// The first of equally wide candidates wins because the comparison is strict, and an empty list
// gives an empty string.
QString widest(const QLineEdit* box, const QStringList& candidates) {
    QString found;
    int width = -1;
    for (const QString& c : candidates)
        if (const int w = box->fontMetrics().horizontalAdvance(c); w > width) {
            width = w;
            found = c;
        }
    return found;
}

std::vector<Cut> cutCellTexts(const QTableView* view, int firstRow, int firstColumn, int lastRow,
                              int lastColumn) {
    std::vector<Cut> cuts;
    const QAbstractItemModel* model = view->model();
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int grid = view->showGrid() ? 1 : 0;
    // The range is clamped to the model. A last row or column of -1, as rowAt and columnAt give
    // past the last section, leaves the loops with nothing to check.
    lastRow = std::min(lastRow, model->rowCount() - 1);
    lastColumn = std::min(lastColumn, model->columnCount() - 1);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            // A cell under a merged area shows the area's place, whose text is the first cell's.
            const QRect place = view->visualRect(index);
            // visualRect of a cell covered by a merged area returns the whole area. Only the
            // area's first cell starts where its own row and column do, so each area is measured
            // once.
            if (place.left() != view->columnViewportPosition(column) ||
                place.top() != view->rowViewportPosition(row))
                continue;
            int width = 0, height = 0;
            for (int c = column; c < column + view->columnSpan(row, column); ++c)
                width += view->columnWidth(c);
            for (int r = row; r < row + view->rowSpan(row, column); ++r) height += view->rowHeight(r);
            const QVariant font = index.data(Qt::FontRole);
            // The cell's font is resolved against the view's font so that unset attributes come
            // from the view. It is measured for the viewport's paint device.
            const QFontMetricsF fm(font.isValid() ? font.value<QFont>().resolve(view->font()) : view->font(),
                                   view->viewport());
            qreal needed = 0;
            const QStringList lines = text.split('\n');
            for (const QString& line : lines) needed = std::max(needed, fm.horizontalAdvance(line));
            const QString where = QStringLiteral("%1 (row %2, column %3)").arg(text).arg(row).arg(column);
            // Two merged columns of 64 px, with a grid and a margin of 3, leave 128 − 1 − 6 = 121
            // px.
            const int room = width - grid - 2 * margin;
            if (needed > room) cuts.push_back({nameOf(view), where, int(std::ceil(needed)), room});
            const qreal tall = fm.height() + fm.lineSpacing() * qreal(lines.size() - 1);
            // The height check sums the rows the area spans, less the grid line, and needs one
            // font height plus a line spacing for each further line.
            if (tall > height - grid)
                cuts.push_back({nameOf(view), where + " (height)", int(std::ceil(tall)), height - grid});
        }
    return cuts;
}

namespace {

void report(const std::vector<Cut>& cuts, const QString& where) {
    for (const Cut& c : cuts)
        ADD_FAILURE() << where.toStdString() << ": " << c.control.toStdString() << " \""
                      << c.text.toStdString() << "\" needs " << c.needed << " px, has " << c.available;
}

}  // namespace

void expectControlsApart(QWidget* window) {
    QList<QWidget*> parents = window->findChildren<QWidget*>();
    // The window itself is a parent too, so its direct controls are checked against its own rect.
    parents << window;
    for (QWidget* parent : parents) {
        if (!parent->isVisibleTo(window)) continue;
        // Their inner parts are the style's to place.
        if (qobject_cast<QComboBox*>(parent) || qobject_cast<QLineEdit*>(parent) ||
            qobject_cast<QAbstractSpinBox*>(parent))
            continue;
        QList<QWidget*> controls;
        // Child windows such as dialogs are left out, since they do not lie inside the parent.
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && w->isVisibleTo(window))
                controls << w;
        for (int i = 0; i < controls.size(); ++i) {
            EXPECT_TRUE(parent->rect().contains(controls[i]->geometry()))
                << nameOf(controls[i]).toStdString() << " outside " << nameOf(parent).toStdString();
            // Each pair of siblings is compared once. An overlap passes only when one is a group
            // box holding the other.
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()) &&
                             !framedIn(controls[i], controls[j]) && !framedIn(controls[j], controls[i]))
                    << nameOf(controls[i]).toStdString() << " covers " << nameOf(controls[j]).toStdString();
        }
    }
}

void expectTextsFit(QWidget* window, const QList<const QWidget*>& unbounded) {
    report(cutTexts(window, unbounded), nameOf(window));
}

void expectValuesFit(const QLineEdit* box, const QStringList& values) {
    // Failures are labelled with the line edit's window, as in expectTextsFit.
    report(cutValues(box, values), nameOf(box->window()));
}

}  // namespace LayoutChecks
