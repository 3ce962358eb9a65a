#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "platform/prompt_boxes.h"

// The boxes as the program shows them: each wide enough for its whole title
// in a title bar: the program's title, a box's own and a long one.
namespace {

const QStringList Titles{"", "Meradyn Password Entry", "Meradyn Q31x/Q32x Configuration File Recall Entry"};

QString titleOf(const QString& title) { return title.isEmpty() ? Prompts::programTitle() : title; }

TEST(PromptBoxes, AnInputBoxIsAsWideAsItsTitleNeeds) {
    for (const QString& title : Titles) {
        const auto box = Prompts::inputBox({"Enter Password:", title, "", true}, nullptr);
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(box->windowTitle(), titleOf(title));
        EXPECT_GE(box->width(), Prompts::titleBarWidth(box.get(), titleOf(title))) << title.toStdString();
        EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
    }
}

TEST(PromptBoxes, AMessageBoxIsAsWideAsItsTitleNeedsAndKeepsItsText) {
    for (const QString& title : Titles) {
        const auto box =
            Prompts::messageBox({"32x", Prompts::Buttons::YesNo, Prompts::Icon::None, title}, nullptr);
        box->show();
        QApplication::processEvents();
        EXPECT_EQ(box->windowTitle(), titleOf(title));
        EXPECT_GE(box->width(), Prompts::titleBarWidth(box.get(), titleOf(title))) << title.toStdString();
        // Laid out again (a new text), it stays wide enough.
        box->setText("Line one\nline two");
        QApplication::processEvents();
        EXPECT_GE(box->width(), Prompts::titleBarWidth(box.get(), titleOf(title))) << title.toStdString();
    }
    // A carriage return breaks a line.
    Prompts::Message message;
    message.text = "one\r\ntwo\rthree";
    const auto box = Prompts::messageBox(message, nullptr);
    EXPECT_EQ(box->text(), "one\ntwo\nthree");
}

}  // namespace
