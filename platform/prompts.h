#pragma once

#include <QString>

// Message boxes, input boxes and file dialogs behind one interface. The
// program asks through the free functions; a test installs a responder of its
// own that answers in order.
namespace Prompts {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Icon { None, Information, Question, Warning, Critical };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct Message {
    QString text;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QString title;  // empty: the program's title
};

struct Input {
    QString prompt;
    QString title;  // empty: the program's title
    QString defaultText;
    bool masked = false;  // a password entry: the typed text never shows
};

struct FileDialog {
    // AnyName: an existing file or a new name, also in a folder that does not exist yet.
    enum class Kind { Open, Save, AnyName };
    Kind kind = Kind::Open;
    QString title;
    QString startPath;
    QString filter;
};

class Responder {
  public:
    virtual ~Responder() = default;
    virtual Answer message(const Message& message) = 0;
    // Empty text: Cancel or an empty answer.
    virtual QString input(const Input& input) = 0;
    // Empty text: cancelled.
    virtual QString file(const FileDialog& dialog) = 0;
};

// The program's title, shown by every prompt that names none of its own.
QString programTitle();

Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
               const QString& title = {});
QString input(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
QString maskedInput(const QString& prompt, const QString& title = {});
QString openFile(const QString& title, const QString& startPath, const QString& filter);
QString saveFile(const QString& title, const QString& startPath, const QString& filter);
// A file to open or to create: takes a name in a folder that does not exist
// yet and asks nothing about a file that exists.
QString chooseFileName(const QString& title, const QString& startPath, const QString& filter);

// Replaces the responder (nullptr: the real dialogs again). Not owned.
void setResponder(Responder* responder);
// The installed responder; nullptr while the real dialogs answer.
Responder* responder();

}  // namespace Prompts
