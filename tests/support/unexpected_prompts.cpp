#include "tests/support/unexpected_prompts.h"

#include <gtest/gtest.h>

namespace {

void report(const char* kind, const QString& text) {
    ADD_FAILURE() << "a " << kind << " came that the test did not expect: \"" << text.toStdString() << "\"";
}

}  // namespace

Prompts::Answer UnexpectedPrompts::message(const Prompts::Message& message) {
    report("message box", message.text);
    return message.buttons == Prompts::Buttons::Ok ? Prompts::Answer::Ok : Prompts::Answer::Cancel;
}

QString UnexpectedPrompts::input(const Prompts::Input& input) {
    report("input box", input.prompt);
    return {};
}

QString UnexpectedPrompts::file(const Prompts::FileDialog& dialog) {
    report("file dialog", dialog.title);
    return {};
}
