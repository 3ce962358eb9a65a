#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "link/kd7m.h"
#include "tests/support/meter_link_fixture.h"

namespace {

// The meter behind a fixed device name, as a USB meter has, so that it can be
// pulled out and plugged in again under the same name.
class UnpluggedMeterTest : public MeterLinkTest {
  protected:
    void SetUp() override {
        MeterLinkTest::SetUp();
        const std::string path = dir.filePath("meter").toStdString();
        std::string error;
        ASSERT_TRUE(meter.setLinkPath(path, &error)) << error;
        settings.mapPort(1, QString::fromStdString(path));
        mainWindow->MSComm1.setPortOpen(false);
        openMainPort();
    }

    QTemporaryDir dir;
};

TEST_F(UnpluggedMeterTest, AGoneMeterClosesThePortAndIsServedAgainWhenBack) {
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));

    meter.unplug();
    EXPECT_FALSE(KD7M::SendCommand("R 22\r", reply));
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(mainWindow->MSComm1.portOpen()) << "a device that is gone is not kept open";
    EXPECT_FALSE(KD7M::SendCommand("R 23\r", reply)) << "reopening fails quietly while it is gone";

    ASSERT_TRUE(meter.start());
    meter.clearRequests();
    ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
    EXPECT_EQ(reply, "R 22 0");
    EXPECT_EQ(received(), std::vector<std::string>{"R 22\r7F"}) << "nothing stale was queued";
}

TEST_F(UnpluggedMeterTest, AClosedLinkIsNeverReopened) {
    KD7M::CloseLink();
    QString reply;
    EXPECT_FALSE(KD7M::SendCommand("R 22\r", reply));
    EXPECT_FALSE(mainWindow->MSComm1.portOpen());
    EXPECT_TRUE(received().empty());
}

// A stopped meter's pseudo-terminal number is free for the next one opened,
// in this test or in another running beside it.
using StoppedMeterTest = MeterLinkTest;

TEST_F(StoppedMeterTest, ItsPortDoesNotLeadToTheMeterThatTookItsDevice) {
    QString reply;
    ASSERT_TRUE(KD7M::SendCommand("R 22\r", reply));
    const std::string freed = meter.devicePath();
    meter.stop();
    EXPECT_FALSE(KD7M::SendCommand("R 22\r", reply));
    ASSERT_FALSE(mainWindow->MSComm1.portOpen());

    // Other processes take numbers too: new meters until one has the freed device.
    std::vector<std::unique_ptr<MeterEmulator>> others;
    while (others.size() < 20 && (others.empty() || others.back()->devicePath() != freed)) {
        others.push_back(std::make_unique<MeterEmulator>());
        ASSERT_TRUE(others.back()->start());
    }
    EXPECT_FALSE(KD7M::SendCommand("R 22\r", reply));
    for (const auto& other : others) EXPECT_TRUE(other->requests().empty()) << other->devicePath();
}

}  // namespace
