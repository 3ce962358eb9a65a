#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "platform/prompts.h"
#include "tests/support/qt_printers.h"

// Stands in for the person at the screen: answers prompts in the order the
// test scripted them and fails the test on a prompt nobody expected. Installs
// itself for its lifetime and then gives the prompts back to the responder
// before it.
class ScriptedPrompts : public Prompts::Responder {
  public:
    struct Seen {
        enum class Kind { Message, Input, File } kind;
        QString text;  // message text or input prompt
        QString title;
        QString defaultText;
        Prompts::Buttons buttons = Prompts::Buttons::Ok;
        Prompts::Icon icon = Prompts::Icon::None;
        bool masked = false;
        Prompts::FileDialog::Kind fileKind = Prompts::FileDialog::Kind::Open;  // file dialogs only
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // The next message box gets this answer; its text must contain `textPart`.
    ScriptedPrompts& answerMessage(const QString& textPart, Prompts::Answer answer = Prompts::Answer::Ok);
    // The next input box (or file dialog) gets this text.
    ScriptedPrompts& answerInput(const QString& promptPart, const QString& answer);
    ScriptedPrompts& answerFile(const QString& answer);

    const std::vector<Seen>& seen() const { return seen_; }
    bool allAnswered() const { return script_.empty(); }

    Prompts::Answer message(const Prompts::Message& message) override;
    QString input(const Prompts::Input& input) override;
    QString file(const Prompts::FileDialog& dialog) override;

  private:
    struct Step {
        Seen::Kind kind;
        QString textPart;
        Prompts::Answer answer = Prompts::Answer::Ok;
        QString text;
    };
    bool takeStep(Seen::Kind kind, const QString& text, Step& step);

    Prompts::Responder* previous_;
    std::deque<Step> script_;
    std::vector<Seen> seen_;
};
