#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
            busyWhenClicked = KD7M::LinkBusy();
        });
    }

    // The user acts at the first yield of whatever the test starts next.
    void userActsSoon(std::function<void(QPushButton&)> act) {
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
        EXPECT_FALSE(busyWhenClicked);
    }
}

TEST_F(HeldInputTest, InputDuringAPauseIsDeliveredInThePause) {
    userActsSoon([](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); });
    Timer_wait::WaitMs(20);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(busyWhenClicked);
}

TEST_F(HeldInputTest, ATimerSeesTheLinkBusyOnlyWhileAnExchangeWaits) {
    std::vector<bool> seen;
    auto probeSoon = [&seen] { QTimer::singleShot(0, [&seen] { seen.push_back(KD7M::LinkBusy()); }); };
    QString reply;
    probeSoon();
    ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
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
        Timer_wait::WaitMs(20);
        QString reply;
        ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
        Timer_wait::WaitMs(20);
        EXPECT_EQ(clicks, 0) << "held through the turn's pauses and its exchange";
    }
    Timer_wait::WaitMs(10);
    EXPECT_EQ(clicks, 1);
}

TEST_F(HeldInputTest, ABoxThatATimersTurnOpensTakesItsOwnInput) {
    const EventWait::TimerTurn turn;
    userActsSoon([](QPushButton& b) { QTest::mouseClick(&b, Qt::LeftButton); });
    QDialog box;
    QPushButton ok("OK", &box);
    QObject::connect(&ok, &QPushButton::clicked, &box, &QDialog::accept);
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
    QTimer::singleShot(0, &box, [&] {
        QTimer::singleShot(0, &ok, [&ok] { QTest::mouseClick(&ok, Qt::LeftButton); });
        QString reply;
        EXPECT_TRUE(KD7M::SendCommand("R 22\r", reply));
        acceptedDuringExchange = box.result() == QDialog::Accepted;
    });
    QTimer::singleShot(30000, &box, &QDialog::reject);  // only when the click never reached the box
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_FALSE(acceptedDuringExchange);
}

}  // namespace
