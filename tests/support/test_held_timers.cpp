#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <memory>

#include "tests/support/held_timers.h"

// A held timer that the code starts again ticks without running its handler;
// released, or once the hold ends, it runs it again.
TEST(HeldTimersTest, AHeldTimerRunsNoHandlerWhoeverStartsItAndRunsItAgainOnceReleased) {
    QTimer timer;
    timer.setInterval(1);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    auto held = std::make_unique<HeldTimers>(std::initializer_list<QTimer*>{&timer});
    timer.start();
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.isActive()) << "the timer keeps its state";
    held->release(&timer);
    EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks > 0; }, 5000));

    held->hold(&timer);
    const int before = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, before);
    held.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > before; }, 5000));
}
