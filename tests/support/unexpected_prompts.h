#pragma once

#include "platform/prompts.h"

// The answer to every prompt that no test scripted. A real box would wait for
// a person who never comes and hold the test until its time-out; this one
// fails the running test with the prompt's text and dismisses the prompt at
// once, as a person closing it would.
class UnexpectedPrompts : public Prompts::Responder {
  public:
    Prompts::Answer message(const Prompts::Message& message) override;
    QString input(const Prompts::Input& input) override;
    QString file(const Prompts::FileDialog& dialog) override;
};
