#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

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

// Exit, clicked as it reaches the window from the screen, and the close box,
// both used while a page tick waits for a silent meter: that tick is the last,
// and the same requests reach the meter before the window goes.
TEST_F(ConfigWindowTest, ExitAndTheCloseBoxDuringAPageTickOnASilentMeterEndAlike) {
    const struct {
        const char* what;
        std::function<void(form_unit_select1&)> close;
    } closes[] = {
        {"close box", [](form_unit_select1& w) { w.close(); }},
        {"Exit",
         [](form_unit_select1& w) {
             QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                               w.Command_exit->mapTo(&w, w.Command_exit->rect().center()));
         }},
    };
    std::vector<std::vector<std::string>> afterTheClose;
    for (const auto& c : closes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        window->Timer_page_update.start();
        meter.setFault(MeterEmulator::Fault::Silent);
        QPointer<form_unit_select1> watched = window;
        std::size_t atClose = 0;
        bool requestedAtOnce = false;
        QTimer::singleShot(0, watched, [&] {
            atClose = meter.requests().size();
            c.close(*watched);
            requestedAtOnce = watched->shutdownRequested();
        });
        watched->Timer_page_update_Timer();
        ASSERT_FALSE(watched.isNull());
        EXPECT_TRUE(requestedAtOnce);
        EXPECT_FALSE(watched->Timer_page_update.isActive()) << "that tick was the last";
        ASSERT_TRUE(waitUntilUnloaded());
        meter.setFault(MeterEmulator::Fault::None);
        const auto requests = meter.requests();
        std::vector<std::string> lines;
        for (std::size_t i = atClose; i < requests.size(); ++i)
            lines.push_back(requests[i].raw.substr(0, requests[i].raw.find('\r')));
        afterTheClose.push_back(Retries::folded(lines));
    }
    EXPECT_EQ(afterTheClose[0], afterTheClose[1]);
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
