/*
 * Checks how user input is held while the link waits. A click or key that comes during
 * KD7M::SendCommand, or anywhere inside an EventWait::TimerTurn, must not reach its widget until
 * the exchange or turn ends, while a plain Timer_wait::WaitMs pause delivers it at once. Modal
 * boxes opened inside a turn still take their own input, and a stop action set with
 * EventWait::setStopAction acts at once while the click handler waits. Held input must never reach
 * a window behind a box. HeldInputTest drives one button at chosen moments, and
 * HeldKeysToBoxesTest runs a polling timer whose turns keep the link busy while keys are sent to
 * boxes.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "link/kd7m.h"
#include "link/timer_wait.h"
#include "platform/event_wait.h"
#include "tests/support/meter_link_fixture.h"

namespace {

// A button pressed by the user at a chosen moment, which records what the
// link was doing when its handler ran.
class HeldInputTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        MeterLinkTest::SetUp();
        button.show();
        QObject::connect(&button, &QPushButton::clicked, [this] {
            ++clicks;
            // Records whether an exchange was waiting when the handler ran; every test expects
            // false.
            busyWhenClicked = KD7M::LinkBusy();
        });
    }

    // The user acts at the first yield of whatever the test starts next.
    void userActsSoon(std::function<void(QPushButton&)> act) {
        // With the button as context and zero delay, act runs at the first event processing after
        // the call, which is inside whatever wait the test starts next.
        QTimer::singleShot(0, &button, [this, act] { act(button); });
    }

    QPushButton button{"Stop"};
    int clicks = 0;
    bool busyWhenClicked = false;
};

TEST_F(HeldInputTest, InputDuringAnExchangeWaitsUntilTheExchangeEnds) {
    const struct {
        const char* what;
        std::function<void(QPushButton&)> act;
    } inputs[] = {
        {"mouse click", [](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"space key", [](QPushButton& b) { QTest::keyClick(&b, Qt::Key_Space); }},
        {"click on its window",
         [](QPushButton& b) { QTest::mouseClick(b.windowHandle(), Qt::LeftButton, {}, b.rect().center()); }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        clicks = 0;
        meter.clearRequests();
        const int failedBefore = failedWaits();
        userActsSoon(input.act);
        QString reply;
        ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
        EXPECT_EQ(clicks, 0) << "held while the reply was awaited";
        // A busy machine may make the link send again after a counted failed wait, nothing else.
        EXPECT_EQ(received().size(), 1u + (failedWaits() - failedBefore)) << "the exchange was not spoilt";
        Timer_wait::WaitMs(10);  // the next yield that holds nothing delivers it
        EXPECT_EQ(clicks, 1);
        // The click ran after the exchange, never inside it.
        EXPECT_FALSE(busyWhenClicked);
    }
}

TEST_F(HeldInputTest, InputDuringAPauseIsDeliveredInThePause) {
    userActsSoon([](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); });
    // A plain pause holds nothing, so the click is handled within it.
    Timer_wait::WaitMs(20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(busyWhenClicked);
}

TEST_F(HeldInputTest, ATimerSeesTheLinkBusyOnlyWhileAnExchangeWaits) {
    std::vector<bool> seen;
    // Each probe runs at the first yield after it is queued and records LinkBusy at that moment.
    auto probeSoon = [&seen] { QTimer::singleShot(0, [&seen] { seen.push_back(KD7M::LinkBusy()); }); };
    QString reply;
    probeSoon();
    ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
    // Each failed wait during the checked exchange costs one extra send, which the final count
    // allows for.
    const int resent = failedWaits();
    probeSoon();
    Timer_wait::WaitMs(10);
    probeSoon();
    KD7M::TransmitCommand("R 22\r");
    KD7M::WaitForReply(reply);  // the probe runs at its first yield, whether the reply comes in time or not
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true})) << "checked exchange, pause, raw wait";
    EXPECT_EQ(received().size(), 2u + resent) << "the probes sent nothing";
}

TEST_F(HeldInputTest, InputDuringATimersTurnWaitsUntilTheTurnEndsEvenInItsPauses) {
    {
        const EventWait::TimerTurn turn;
        ASSERT_TRUE(turn.runs());
        userActsSoon([](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); });
        // Even the pauses inside the turn hold the click, unlike a WaitMs outside a turn.
        Timer_wait::WaitMs(20);
        QString reply;
        ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
        Timer_wait::WaitMs(20);
        EXPECT_EQ(clicks, 0) << "held through the turn's pauses and its exchange";
    }
    Timer_wait::WaitMs(10);
    // Once the turn has ended, the next yield delivers the held click exactly once.
    EXPECT_EQ(clicks, 1);
}

TEST_F(HeldInputTest, ABoxThatATimersTurnOpensTakesItsOwnInput) {
    const EventWait::TimerTurn turn;
    userActsSoon([](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); });
    QDialog box;
    QPushButton ok("OK", &box);
    QObject::connect(&ok, &QPushButton::clicked, &box, &QDialog::accept);
    // This click is queued with the box's own button as context and reaches the modal box,
    // although the turn still holds the earlier click on the main button.
    QTimer::singleShot(0, &ok, [&ok] { QTest::mouseClick(&ok, Qt::LeftButton); });
    QTimer::singleShot(30000, &box, &QDialog::reject);  // only when the click never reached the box
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_EQ(clicks, 0) << "the click that came before the box still waits for the turn";
}

TEST_F(HeldInputTest, AClickOnThatBoxDuringAnExchangeBehindItReachesTheBoxOnceTheExchangeEnds) {
    const EventWait::TimerTurn turn;
    QDialog box;
    QPushButton ok("OK", &box);
    QObject::connect(&ok, &QPushButton::clicked, &box, &QDialog::accept);
    bool acceptedDuringExchange = false;
    // This runs once the box's event loop starts: it queues a click on OK, then holds the link in
    // an exchange, during which the click must wait.
    QTimer::singleShot(0, &box, [&] {
        QTimer::singleShot(0, &ok, [&ok] { QTest::mouseClick(&ok, Qt::LeftButton); });
        QString reply;
        EXPECT_TRUE(KD7M::SendCommand("R 22\r", reply));
        acceptedDuringExchange = box.result() == QDialog::Accepted;
    });
    QTimer::singleShot(30000, &box, &QDialog::reject);  // only when the click never reached the box
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    // The box was accepted only after the exchange returned, by the click released then.
    EXPECT_FALSE(acceptedDuringExchange);
}

TEST_F(HeldInputTest, AStopButtonsClickStopsATurnAtOnceAndRunsItsHandlerAfterTheTurn) {
    const struct {
        const char* what;
        std::function<void(QPushButton&)> act;
        bool enabled;
        bool stops;
    } inputs[] = {
        {"mouse click", [](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }, true, true},
        {"click on its window",
         [](QPushButton& b) { QTest::mouseClick(b.windowHandle(), Qt::LeftButton, {}, b.rect().center()); },
         true, true},
        {"space key", [](QPushButton& b) { QTest::keyClick(&b, Qt::Key_Space); }, true, true},
        {"press without release", [](QPushButton& b) { QTest::mousePress(&b, Qt::LeftButton); }, true, false},
        {"click while disabled", [](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }, false, false},
    };
    int stops = 0;
    // The stop action is tied to the button and runs as soon as a completed click on it arrives,
    // even inside a turn; only the clicked handler waits for the turn to end.
    EventWait::setStopAction(&button, [&stops] { ++stops; });
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        clicks = 0;
        stops = 0;
        button.setEnabled(input.enabled);
        int stopsSeenInTurn = 0;
        {
            const EventWait::TimerTurn turn;
            userActsSoon(input.act);
            QString reply;
            ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
            // Read before the turn ends, so it shows only what happened during the turn.
            stopsSeenInTurn = stops;
            EXPECT_EQ(clicks, 0);
        }
        Timer_wait::WaitMs(10);
        EXPECT_EQ(stopsSeenInTurn, input.stops ? 1 : 0);
        EXPECT_EQ(clicks, input.stops ? 1 : 0) << "the click itself after the turn";
        // The press-only case leaves the button down, so it is released here.
        if (button.isDown()) QTest::mouseRelease(&button, Qt::LeftButton);
    }
}

TEST_F(HeldInputTest, InputHeldBeforeABoxOpensNeverReachesTheWindowBehindTheBox) {
    const struct {
        const char* what;
        std::function<void(QPushButton&)> act;
    } inputs[] = {
        {"click on the button", [](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
        {"space key to its window", [](QPushButton& b) { QTest::keyClick(b.windowHandle(), Qt::Key_Space); }},
    };
    // Focus on the button so that the space key sent to its window reaches it.
    button.setFocus();
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        clicks = 0;
        userActsSoon(input.act);
        QString reply;
        ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
        // Right after the exchange, the same handler opens a box.
        QDialog box;
        int turns = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &box, [&] {
            // The closer rejects the box on its fifth tick, so exec returns without input of the
            // box's own.
            if (++turns == 5) box.reject();
        });
        closer.start(1);
        box.exec();
        Timer_wait::WaitMs(10);
        // After the box closes, any input still held would come now, and the count must stay zero.
        EXPECT_EQ(clicks, 0) << "the box blocked the window when the input was to be delivered";
    }
}

// A timer whose handler opens a turn and waits for the meter, as the polling
// loop does, and a user who answers each box with keys sent straight to the
// box's own window while a turn waits, a few turns after the box came up.
class HeldKeysToBoxesTest : public MeterLinkTest {
  protected:
    struct Answer {
        QWidget* box;
        std::vector<Qt::Key> keys;
        // The turn count when the box was first seen visible, -1 until then.
        int shownAt = -1;
    };

    // Counts the key presses that reach a window.
    struct KeyCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            presses += e->type() == QEvent::KeyPress;
            // Counts the press but passes every event on, so the window still gets its keys.
            return false;
        }
    };

    void SetUp() override {
        MeterLinkTest::SetUp();
        mainWidget.show();
        // The filter sits on the main widget's native window and counts any key that gets past the
        // boxes.
        mainWidget.windowHandle()->installEventFilter(&keysToMain);
        QObject::connect(&ticker, &QTimer::timeout, [this] { turn(); });
        // The 1 ms ticker starts a new turn on every tick, so most of the time the boxes are open
        // is spent inside a turn's exchange.
        ticker.start(1);
    }

    void turn() {
        const EventWait::TimerTurn turn;
        ++turns;
        if (!answers.empty()) {
            Answer& a = answers.front();
            if (a.box->isVisible() && a.shownAt < 0) a.shownAt = turns;
            // Three turns after the box showed, its keys go out in one zero-delay callback
            // straight to the box's window, and the answer is popped so they are sent only once.
            if (a.shownAt >= 0 && turns - a.shownAt >= 3) {
                QTimer::singleShot(0, [window = a.box->windowHandle(), keys = a.keys] {
                    for (Qt::Key key : keys) QTest::keyClick(window, key);
                });
                answers.erase(answers.begin());
            }
        }
        QString reply;
        // The result is ignored; the exchange only keeps the turn busy.
        KD7M::SendCommand("R 22\r", reply);
    }

    // Opens `box` modal and answers it; true when only its own answer closed
    // it, and each of its keys reached it once.
    bool answeredOnce(QDialog& box, std::vector<Qt::Key> keys) {
        // winId forces a native window, so windowHandle is not null before exec shows the box.
        box.winId();
        KeyCounter counter;
        box.windowHandle()->installEventFilter(&counter);
        answers.push_back({&box, keys});
        box.exec();
        // The answer is gone only if its keys were scheduled before the box closed; clear drops it
        // otherwise, so the next box starts with no answer queued.
        const bool ownAnswer = answers.empty();
        answers.clear();
        EXPECT_EQ(counter.presses, int(keys.size()));
        return ownAnswer && counter.presses == int(keys.size());
    }

    QWidget mainWidget;
    KeyCounter keysToMain;
    QTimer ticker;
    int turns = 0;
    std::vector<Answer> answers;
};

TEST_F(HeldKeysToBoxesTest, EachBoxStaysUntilItsKeysComeAndEachKeyIsDeliveredOnce) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QInputDialog password(&mainWidget);
        password.setTextEchoMode(QLineEdit::Password);
        EXPECT_TRUE(answeredOnce(password, {Qt::Key_1, Qt::Key_Return}));
        EXPECT_EQ(password.result(), QDialog::Accepted);
        // The typed 1 and Return each reached the password box once: its text is "1" and it was
        // accepted.
        EXPECT_EQ(password.textValue(), "1");
        QMessageBox wrong(QMessageBox::NoIcon, "KD7M", "Wrong password", QMessageBox::Ok, &mainWidget);
        EXPECT_TRUE(answeredOnce(wrong, {Qt::Key_Return}));
    }
    const int turnsBefore = turns;
    while (turns < turnsBefore + 10) EventWait::yieldOnce();
    EXPECT_EQ(keysToMain.presses, 0) << "no key went on to the window behind the boxes";
}

}  // namespace
