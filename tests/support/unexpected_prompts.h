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

// A responder that stands in front of the one before it for its lifetime:
// each prompt it does not take itself goes on to that one. Fixtures use it to
// answer, as a person would, a message that a busy machine can bring about.
class PromptsInFront : public Prompts::Responder {
  public:
    PromptsInFront();
    ~PromptsInFront() override;
    PromptsInFront(const PromptsInFront&) = delete;
    PromptsInFront& operator=(const PromptsInFront&) = delete;

    Prompts::Answer message(const Prompts::Message& message) override;
    QString input(const Prompts::Input& input) override;
    QString file(const Prompts::FileDialog& dialog) override;

  protected:
    Prompts::Responder& next();
    // True when the test scripted prompts of its own behind this one.
    bool testScriptsPrompts() const;

  private:
    Prompts::Responder* previous_;
    UnexpectedPrompts unexpected_;
};
