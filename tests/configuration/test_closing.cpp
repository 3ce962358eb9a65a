#include <QTimer>

#include "tests/configuration/config_window_fixture.h"

// A close never destroys the window under a handler that waits for the meter;
// the window goes once it is idle, and the main window reads the meter again.
TEST_F(ConfigWindowTest, TheCloseBoxDuringAPageTickWaitsForTheTickToEnd) {
    ASSERT_TRUE(open());
    window->Timer_page_update.start();
    QPointer<form_unit_select1> watched = window;
    QTimer::singleShot(0, watched, [watched] { watched->close(); });
    watched->Timer_page_update_Timer();
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(watched->shutdownRequested());
    EXPECT_TRUE(watched->isVisible()) << "the window stays until the page timer has stopped";
    ASSERT_TRUE(waitUntilUnloaded());
    EXPECT_FALSE(Globals::flags().ConfigWindowOpen);
    tick(0.6);
    EXPECT_EQ(form->txtFlow->text(), shown("125.43 SCFM")) << "the main window reads the meter again";
}

TEST_F(ConfigWindowTest, TheCloseBoxDuringAnEditorKeepsTheWindowUntilTheEditorEnds) {
    ASSERT_TRUE(open());
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Hi Flow Alarm", "321");
    QPointer<form_unit_select1> watched = window;
    QTimer::singleShot(0, watched, [watched] { watched->close(); });
    watched->Text_hiflolmt->clicked();
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(watched->Text_hiflolmt->text(), shown("321. SCFM"));
    ASSERT_TRUE(waitUntilUnloaded());
    EXPECT_FALSE(Globals::flags().ConfigWindowOpen);
}

TEST_F(ConfigWindowTest, ASecondOpeningLoadsAFreshWindowWithTheCaptionOnce) {
    ASSERT_TRUE(open());
    const QString caption = window->windowTitle();
    window->Timer_page_update.start();
    window->close();
    ASSERT_TRUE(waitUntilUnloaded());
    ASSERT_TRUE(open());
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(caption.count("Configure"), 1);
}
