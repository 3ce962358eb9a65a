/*
 * Shows the verification log as rows of fixed-width text columns. ReadLines gives the lines or a
 * refusal; rowsText walks the lines twice, first to count them, size the text and check that some
 * line has the log's nine-field shape, then to append the shown lines through appendRow and
 * appendField. Form_Load fills the text box with LF line ends, while LogText returns the same rows
 * with CR LF.
 */
#include "verification/form_korvo_log.h"

#include <QFontDatabase>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "link/app_version_text.h"
#include "link/globals_state.h"
#include "link/text_fields.h"
#include "platform/prompts.h"
#include "verification/verification_log.h"

namespace {

// Widths of the nine columns in order; together they make RowWidth, 108.
constexpr std::array<int, VerificationLog::FieldCount> ColumnWidths{9, 17, 10, 10, 10, 8, 16, 8, 20};

constexpr int LastColumn = VerificationLog::FieldCount;

constexpr int RowWidth = 108;  // the columns' widths together
// Upper bound on what one line adds besides padding: nine fields, each cut to MaxShownField plus a
// three-character "...".
constexpr qsizetype MostShownOfALine = LastColumn * (Form_Korvo_log::MaxShownField + 3);

// A line of the log's shape has all nine fields.
bool hasLogShape(QStringView line) { return line.count(u'\t') >= LastColumn - 1; }

// Rows are written straight into the one text: a log of hundreds of
// thousands of lines would otherwise make that many strings a field.
void appendField(QString& text, QStringView field, int width) {
    // The field is cut to MaxShownField, marked with "..." when cut, then padded with blanks to
    // `width`; a field already wider than its column is not shortened, so it shifts the later
    // columns right. A field "AB" in a column of 9 becomes "AB" and seven blanks.
    const qsizetype before = text.size();
    text += field.left(Form_Korvo_log::MaxShownField);
    if (field.size() > Form_Korvo_log::MaxShownField) text += QStringLiteral("...");
    text.resize(std::max(text.size(), before + width), u' ');
}

// The last column holds the rest of the line, so that a field with a TAB in it loses nothing.
void appendRow(QString& text, QStringView line, QStringView lineEnd) {
    for (int k = 1; k < LastColumn; ++k)
        appendField(text, Timer_wait::TabFieldView(line, k), ColumnWidths[k - 1]);
    // The last column takes the line from the eighth TAB on, so any later TABs stay in it; with no
    // eighth TAB found (a position of 0 or less) it falls back to the ninth field.
    const int lastTab = Timer_wait::InStrNth(u"\t", LastColumn - 1, line);
    const QStringView last = lastTab > 0 ? line.mid(lastTab) : Timer_wait::TabFieldView(line, LastColumn);
    appendField(text, last, ColumnWidths[LastColumn - 1]);
    text += lineEnd;
}

// The viewer's text, each row ended by `lineEnd`.
QString rowsText(const std::optional<VerificationLog::LogLines>& lines, const QString& path,
                 QStringView lineEnd) {
    if (!lines) return QStringLiteral("No Verimo Log File Found");
    qsizetype count = 0;
    qsizetype shownChars = 0;  // at most: what the rows show besides the padding
    bool anyRecord = false;
    // First pass: counts every line, sums the capped lengths of the lines to be shown for the
    // reserve, and notes whether any line has the log's shape; lines without that shape are still
    // shown as rows.
    lines->forEach([&](QStringView line) {
        if (count++ < Form_Korvo_log::MaxShownRows) shownChars += std::min(line.size(), MostShownOfALine);
        anyRecord = anyRecord || hasLogShape(line);
    });
    if (!anyRecord) return QStringLiteral("The file ") + path + QStringLiteral(" holds no Verimo log line.");
    const qsizetype rows = std::min(count, Form_Korvo_log::MaxShownRows);
    QString text;
    text.reserve(shownChars + rows * (RowWidth + lineEnd.size()));
    qsizetype shown = 0;
    // forEach cannot stop early, so lines past the shown count return at once. With 150000 lines,
    // 100000 rows are shown and the trailer reports the other 50000.
    lines->forEach([&](QStringView line) {
        if (shown == rows) return;
        appendRow(text, line, lineEnd);
        ++shown;
    });
    if (shown < count) {
        text +=
            QStringLiteral("The other %1 lines of the file %2 are not shown.").arg(count - shown).arg(path);
        text += lineEnd;
    }
    return text;
}

}  // namespace

Form_Korvo_log::Form_Korvo_log(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The viewer frees itself when closed; one that is never shown must be deleted by whoever made
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    Text_log = new QPlainTextEdit(this);
    Text_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier New"), 9);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    Text_log->setFont(fixed);
    Text_log->setMinimumSize(900, 360);
    Command_exit = new QPushButton(QStringLiteral("Exit"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text_log);
    layout->addWidget(Command_exit, 0, Qt::AlignHCenter);
    connect(Command_exit, &QPushButton::clicked, this, &Form_Korvo_log::Command_exit_Click);
}

QString Form_Korvo_log::LogText(const QString& path) {
    const VerificationLog::ReadResult read = VerificationLog::ReadLines(path);
    return read.refusal.isEmpty() ? rowsText(read.lines, path, u"\r\n") : read.refusal;
}

bool Form_Korvo_log::Form_Load() {
    setWindowTitle(Globals::WindowCaption(QStringLiteral("Verimo  Log")));
    const QString path = Globals::flags().VerificationLogPath;
    const VerificationLog::ReadResult read = VerificationLog::ReadLines(path);
    if (!read.refusal.isEmpty()) {
        Prompts::message(read.refusal);
        return false;
    }
    Text_log->setPlainText(rowsText(read.lines, path, u"\n"));
    return true;
}

void Form_Korvo_log::Command_exit_Click() { close(); }
