#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

// The verification log viewer: every line of the log, unscrambled, in columns
// of fixed width. Read once when it loads; what is typed into it is never saved.
class Form_Korvo_log : public QWidget {
    Q_OBJECT
  public:
    explicit Form_Korvo_log(QWidget* parent = nullptr);

    void Form_Load();
    void Command_exit_Click();

    // The viewer's text for the log at `path`: one row a line, CR LF after each.
    static QString LogText(const QString& path);

    QPlainTextEdit* Text_log = nullptr;
    QPushButton* Command_exit = nullptr;
};
