#pragma once

#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

// The list of the meter's error codes with their meanings. Exit hides it; it
// stays loaded with its contents until the program ends.
class Form_error_list : public QWidget {
    Q_OBJECT
  public:
    explicit Form_error_list(QWidget* parent = nullptr);

    // Every line is "<code> = <meaning>" ended by CR LF, the last one too.
    static QString ErrorCodeListText();

    void Form_Load();
    void Command_exit_Click();

    QTextEdit* Text_error_list = nullptr;
    QPushButton* Command_exit = nullptr;
};
