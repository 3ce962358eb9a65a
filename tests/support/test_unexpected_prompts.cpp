#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/prompts.h"
#include "tests/support/scripted_prompts.h"

// Every test program answers the prompts that its tests did not script: the
// test fails with the prompt's text and the prompt returns at once, as if a
// person had dismissed it, instead of a real box waiting for nobody.
TEST(UnexpectedPromptsTest, AnUnscriptedPromptFailsTheTestAndIsDismissedAtOnce) {
    ASSERT_NE(Prompts::responder(), nullptr) << "a real box would wait here for nobody";
    struct Case {
        Prompts::Buttons buttons;
        Prompts::Answer answer;
    };
    const Case cases[] = {
        {Prompts::Buttons::Ok, Prompts::Answer::Ok},
        {Prompts::Buttons::YesNo, Prompts::Answer::Cancel},
        {Prompts::Buttons::RetryCancel, Prompts::Answer::Cancel},
    };
    for (const Case& c : cases) {
        Prompts::Answer answer = Prompts::Answer::Retry;
        EXPECT_NONFATAL_FAILURE(answer = Prompts::message("Delete the log?", c.buttons), "Delete the log?");
        EXPECT_EQ(answer, c.answer);
    }
    QString text = "x";
    EXPECT_NONFATAL_FAILURE(text = Prompts::input("Enter Meter address"), "Enter Meter address");
    EXPECT_EQ(text, "");
    text = "x";
    EXPECT_NONFATAL_FAILURE(text = Prompts::saveFile("Save Report", "/tmp/r.xlsx", "*.xlsx"), "Save Report");
    EXPECT_EQ(text, "");
}

TEST(UnexpectedPromptsTest, ScriptedPromptsHandTheUnscriptedOnesBackWhenTheyEnd) {
    {
        ScriptedPrompts prompts;
        prompts.answerMessage("first", Prompts::Answer::Yes);
        EXPECT_EQ(Prompts::message("first", Prompts::Buttons::YesNo), Prompts::Answer::Yes);
    }
    EXPECT_NONFATAL_FAILURE(Prompts::message("second"), "second");
}
