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

constexpr std::array<int, VerificationLog::FieldCount> ColumnWidths{9, 17, 10, 10, 10, 8, 16, 8, 20};

constexpr int LastColumn = VerificationLog::FieldCount;

// A line of the log's shape has all nine fields.
bool hasLogShape(const QString& line) { return line.count(u'\t') >= LastColumn - 1; }

QString shownField(QStringView field, int width) {
    QString shown = field.left(Form_Korvo_log::MaxShownField).toString();
    if (field.size() > Form_Korvo_log::MaxShownField) shown += QStringLiteral("...");
    return shown.leftJustified(width, u' ');
}

// The last column holds the rest of the line, so that a field with a TAB in it loses nothing.
QString paddedRow(const QString& line) {
    QString row;
    for (int k = 1; k < LastColumn; ++k)
        row += shownField(Timer_wait::GetTabField(line, k), ColumnWidths[k - 1]);
    const int lastTab = Timer_wait::InStrNth(u"\t", LastColumn - 1, line);
    const QString lastField = lastTab > 0 ? QString() : Timer_wait::GetTabField(line, LastColumn);
    const QStringView last = lastTab > 0 ? QStringView(line).mid(lastTab) : QStringView(lastField);
    return row + shownField(last, ColumnWidths[LastColumn - 1]) + QStringLiteral("\r\n");
}

QString rowsText(const std::optional<QStringList>& lines, const QString& path) {
    if (!lines) return QStringLiteral("No Verimo Log File Found");
    if (std::none_of(lines->begin(), lines->end(), hasLogShape))
        return QStringLiteral("The file ") + path + QStringLiteral(" holds no Verimo log line.");
    QString text;
    for (const QString& line : *lines) text += paddedRow(line);
    return text;
}

}  // namespace

Form_Korvo_log::Form_Korvo_log(QWidget* parent) : QWidget(parent, Qt::Window) {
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
    return read.refusal.isEmpty() ? rowsText(read.lines, path) : read.refusal;
}

bool Form_Korvo_log::Form_Load() {
    setWindowTitle(Globals::WindowCaption(QStringLiteral("Verimo  Log")));
    const QString path = Globals::flags().VerificationLogPath;
    const VerificationLog::ReadResult read = VerificationLog::ReadLines(path);
    if (!read.refusal.isEmpty()) {
        Prompts::message(read.refusal);
        return false;
    }
    QString text = rowsText(read.lines, path);
    Text_log->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return true;
}

void Form_Korvo_log::Command_exit_Click() { close(); }
