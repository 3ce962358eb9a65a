#include "verification/form_korvo_log.h"

#include <QFontDatabase>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "link/app_version_text.h"
#include "link/globals_state.h"
#include "link/text_fields.h"
#include "verification/verification_log.h"

namespace {

constexpr std::array<int, VerificationLog::FieldCount> ColumnWidths{9, 17, 10, 10, 10, 8, 16, 8, 20};

constexpr int LastColumn = VerificationLog::FieldCount;

// A line of the log's shape has all nine fields.
bool hasLogShape(const QString& line) { return line.count(u'\t') >= LastColumn - 1; }

// The last column holds the rest of the line, so that a field with a TAB in it loses nothing.
QString paddedRow(const QString& line) {
    QString row;
    for (int k = 1; k < LastColumn; ++k) row += Globals::GetTabFieldPadded(line, k, ColumnWidths[k - 1]);
    const QString last =
        hasLogShape(line) ? line.section(u'\t', LastColumn - 1) : Timer_wait::GetTabField(line, LastColumn);
    return row + last.leftJustified(ColumnWidths[LastColumn - 1], u' ') + QStringLiteral("\r\n");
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
    const std::optional<QStringList> lines = VerificationLog::ReadLines(path);
    if (!lines) return QStringLiteral("No Verimo Log File Found");
    if (std::none_of(lines->begin(), lines->end(), hasLogShape))
        return QStringLiteral("The file ") + path + QStringLiteral(" holds no Verimo log line.");
    QString text;
    for (const QString& line : *lines) text += paddedRow(line);
    return text;
}

void Form_Korvo_log::Form_Load() {
    setWindowTitle(Globals::WindowCaption(QStringLiteral("Verimo  Log")));
    QString text = LogText(Globals::flags().VerificationLogPath);
    Text_log->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void Form_Korvo_log::Command_exit_Click() { close(); }
