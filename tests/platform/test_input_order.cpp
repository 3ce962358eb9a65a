#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "platform/event_wait.h"
#include "tests/support/qt_printers.h"

namespace {

// Keys come as a keyboard's do: into the window system's queue, handled at
// the program's next yield, whatever the program is doing by then. Each case
// types at one point of a hold's life (before it, in it, between its end and
// the delivery of what it held, during that delivery) and must see every key
// reach the box once, in the order typed, each press before its release.
class InputOrderTest : public ::testing::Test {
  protected:
    struct KeyLog : QObject {
        QStringList events;  // "+1" a press, "-1" its release
        std::map<QString, std::function<void()>> onEvent;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
            const QString entry =
                (e->type() == QEvent::KeyPress ? "+" : "-") + static_cast<QKeyEvent*>(e)->text();
            events << entry;
            // Runs once the box has the key, as a handler of the box would.
            if (auto it = onEvent.find(entry); it != onEvent.end()) {
                const std::function<void()> action = std::move(it->second);
                onEvent.erase(it);
                action();
            }
            return false;
        }
    };

    void SetUp() override {
        window.resize(200, 60);
        box.resize(180, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        box.setFocus();
        box.installEventFilter(&log);
        settle(0);
    }

    void press(QChar c) { post(QEvent::KeyPress, c); }
    void release(QChar c) { post(QEvent::KeyRelease, c); }
    void type(const QString& text) {
        for (QChar c : text) {
            press(c);
            release(c);
        }
    }

    // One yield that handles what the window system holds.
    static void yield() { QCoreApplication::processEvents(); }

    // Yields until this many key events reached the box, and a while after,
    // so that a key delivered twice shows.
    void settle(qsizetype keyEvents) {
        const QDeadlineTimer deadline(5000);
        while (log.events.size() < keyEvents && !deadline.hasExpired()) yield();
        for (int i = 0; i < 20; ++i) yield();
    }

    static QStringList pressedAndReleased(const QString& text) {
        QStringList events;
        for (QChar c : text) events << QString("+") + c << QString("-") + c;
        return events;
    }

    void expectTyped(const QString& text) {
        settle(2 * text.size());
        EXPECT_EQ(box.text(), text);
        EXPECT_EQ(log.events, pressedAndReleased(text));
    }

    QWidget window;
    QLineEdit box{&window};
    KeyLog log;

    void postKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window.windowHandle(), type, key, modifiers, text);
    }

  private:
    void post(QEvent::Type type, QChar c) {
        postKey(type, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
};

TEST_F(InputOrderTest, KeysReachTheBoxInTheOrderTypedWhereverTheyMeetAHold) {
    const struct {
        const char* when;
        std::function<void()> typeIt;
        const char* expected;
    } cases[] = {
        {"no hold", [this] { type("1234"); }, "1234"},
        {"before a hold that then takes them, and after it",
         [this] {
             type("12");
             {
                 const EventWait::InputHold hold;
                 yield();
                 type("34");
                 yield();
             }
             type("56");
         },
         "123456"},
        {"in a hold, then right after its end, before what it held is delivered",
         [this] {
             {
                 const EventWait::InputHold hold;
                 type("123");
                 yield();
             }
             type("4567890");
         },
         "1234567890"},
        {"while what a hold held is delivered",
         [this] {
             log.onEvent["-1"] = [this] { type("456"); };
             log.onEvent["-4"] = [this] { type("7"); };
             {
                 const EventWait::InputHold hold;
                 type("123");
                 yield();
             }
         },
         "1234567"},
        {"in a new hold that begins while the last one's input is delivered",
         [this] {
             log.onEvent["+2"] = [this] {
                 const EventWait::InputHold hold;
                 type("56");
                 yield();
                 yield();
             };
             {
                 const EventWait::InputHold hold;
                 type("1234");
                 yield();
             }
         },
         "123456"},
        {"in a pause of a handler that a delivered key started",
         [this] {
             // The handler of key 1 pauses: nothing holds there, and what
             // waits is delivered inside the pause, older keys first.
             log.onEvent["-1"] = [this] {
                 type("45");
                 EventWait::yieldWhile([] { return true; }, 1000000, 50);
             };
             {
                 const EventWait::InputHold hold;
                 type("123");
                 yield();
             }
         },
         "12345"},
        {"nested holds, typing at each end",
         [this] {
             {
                 const EventWait::InputHold outer;
                 type("1");
                 yield();
                 {
                     const EventWait::InputHold inner;
                     type("2");
                     yield();
                 }
                 type("3");
                 yield();
             }
             type("4");
         },
         "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        box.clear();
        log.events.clear();
        c.typeIt();
        expectTyped(c.expected);
    }
}

// As in a value box: everything selected and cleared, then the new value
// typed, the clearing keys held and the digits coming right after the hold.
TEST_F(InputOrderTest, ABoxClearedInAHoldAndTypedAfterItHoldsOnlyTheNewText) {
    box.setText("125.5");
    {
        const EventWait::InputHold hold;
        postKey(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "\x01");
        postKey(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, "\x01");
        postKey(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
        postKey(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, "\b");
        yield();
    }
    type("123456789012345678901");
    settle(4 + 2 * 21);
    EXPECT_EQ(box.text(), "123456789012345678901");
}

TEST_F(InputOrderTest, AKeyPressedInAHoldAndReleasedAfterItStaysBeforeItsRelease) {
    {
        const EventWait::InputHold hold;
        press('7');
        yield();
    }
    release('7');
    type("8");
    expectTyped("78");
}

}  // namespace
