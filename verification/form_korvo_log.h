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

    // Fills the viewer; false, after a message naming the file, when the log
    // was refused and the viewer is not to be shown.
    bool Form_Load();
    void Command_exit_Click();

    // The most of one field the viewer shows: the longest text a box of the
    // verification window takes. A longer field, which no run wrote, is cut
    // there so that one over-long line cannot hold the program up.
    static constexpr int MaxShownField = 32767;
    // The most rows the viewer shows, centuries of runs. A text box of
    // millions of rows (a file of empty lines within the file bound) would
    // take seconds and gigabytes; the rows past these are counted instead.
    static constexpr qsizetype MaxShownRows = 100000;

    // The viewer's text for the log at `path`: one row a line, CR LF after each;
    // the refusal when the file was refused.
    static QString LogText(const QString& path);

    QPlainTextEdit* Text_log = nullptr;
    QPushButton* Command_exit = nullptr;
};
