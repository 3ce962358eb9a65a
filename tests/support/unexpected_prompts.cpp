/*
 * UnexpectedPrompts fails the running test for each prompt and returns at once with a dismissing
 * answer. PromptsInFront installs itself ahead of the current responder and passes every prompt on
 * to it, or to its own UnexpectedPrompts when none was installed; subclasses decide which prompts
 * to take before calling next().
 */
#include "tests/support/unexpected_prompts.h"

#include <gtest/gtest.h>

namespace {

void report(const char* kind, const QString& text) {
    ADD_FAILURE() << "a " << kind << " came that the test did not expect: \"" << text.toStdString() << "\"";
}

}  // namespace

Prompts::Answer UnexpectedPrompts::message(const Prompts::Message& message) {
    report("message box", message.text);
    // Only a box whose buttons are just Ok gets Ok; every other button set gets Cancel, as closing
    // the box would.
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

PromptsInFront::PromptsInFront() : previous_(Prompts::responder()) { Prompts::setResponder(this); }

PromptsInFront::~PromptsInFront() { Prompts::setResponder(previous_); }

Prompts::Answer PromptsInFront::message(const Prompts::Message& message) { return next().message(message); }

QString PromptsInFront::input(const Prompts::Input& input) { return next().input(input); }

QString PromptsInFront::file(const Prompts::FileDialog& dialog) { return next().file(dialog); }

// A null previous responder falls back to the member, so a prompt still fails the test instead of
// dereferencing null.
Prompts::Responder& PromptsInFront::next() { return previous_ ? *previous_ : unexpected_; }

bool PromptsInFront::testScriptsPrompts() const {
    // Any responder other than an UnexpectedPrompts behind this one, a ScriptedPrompts say, means
    // the test scripts its own prompts.
    return previous_ && !dynamic_cast<UnexpectedPrompts*>(previous_);
}
