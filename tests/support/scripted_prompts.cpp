/*
 * Keeps a queue of expected prompts, filled by the answer calls, and matches each prompt the
 * program raises against its front. Every prompt is first recorded in seen_; takeStep then fails
 * the test when the queue is empty, the kind differs or the text lacks the scripted part. A prompt
 * that fails the match gets Cancel or an empty text. Construction installs this object and
 * destruction restores the one before, so nested instances must end in the reverse order of their
 * creation.
 */
#include "tests/support/scripted_prompts.h"

#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts() : previous_(Prompts::responder()) { Prompts::setResponder(this); }

ScriptedPrompts::~ScriptedPrompts() {
    // The previous responder is restored before the check, so prompts after this object ends go
    // back to it; each step still queued counts as a failure, and the message names the first.
    Prompts::setResponder(previous_);
    EXPECT_TRUE(script_.empty()) << script_.size() << " scripted prompt(s) never came, the first: "
                                 << (script_.empty() ? "" : script_.front().textPart.toStdString());
}

ScriptedPrompts& ScriptedPrompts::answerMessage(const QString& textPart, Prompts::Answer answer) {
    script_.push_back({Seen::Kind::Message, textPart, answer, {}});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::answerInput(const QString& promptPart, const QString& answer) {
    script_.push_back({Seen::Kind::Input, promptPart, Prompts::Answer::Ok, answer});
    return *this;
}

ScriptedPrompts& ScriptedPrompts::answerFile(const QString& answer) {
    // A file step has an empty text part, and QString::contains with an empty string is true, so
    // any file dialog's title matches it.
    script_.push_back({Seen::Kind::File, {}, Prompts::Answer::Ok, answer});
    return *this;
}

bool ScriptedPrompts::takeStep(Seen::Kind kind, const QString& text, Step& step) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << text.toStdString();
        return false;
    }
    step = script_.front();
    // The front step is used up even when it does not match, so one wrong prompt moves the script
    // on by one.
    script_.pop_front();
    if (step.kind != kind || !text.contains(step.textPart)) {
        ADD_FAILURE() << "prompt \"" << text.toStdString() << "\" came where \""
                      << step.textPart.toStdString() << "\" was expected";
        return false;
    }
    return true;
}

Prompts::Answer ScriptedPrompts::message(const Prompts::Message& m) {
    // Recorded before the match, so seen() also lists prompts that failed it.
    seen_.push_back({Seen::Kind::Message, m.text, m.title, {}, m.buttons, m.icon, false});
    Step step;
    return takeStep(Seen::Kind::Message, m.text, step) ? step.answer : Prompts::Answer::Cancel;
}

QString ScriptedPrompts::input(const Prompts::Input& in) {
    seen_.push_back({Seen::Kind::Input, in.prompt, in.title, in.defaultText, Prompts::Buttons::OkCancel,
                     Prompts::Icon::None, in.masked});
    Step step;
    return takeStep(Seen::Kind::Input, in.prompt, step) ? step.text : QString();
}

QString ScriptedPrompts::file(const Prompts::FileDialog& d) {
    // A file dialog has no prompt of its own, so its title serves as both the matched text and the
    // title.
    seen_.push_back({Seen::Kind::File, d.title, d.title, d.startPath, Prompts::Buttons::OkCancel,
                     Prompts::Icon::None, false, d.kind});
    Step step;
    return takeStep(Seen::Kind::File, d.title, step) ? step.text : QString();
}
