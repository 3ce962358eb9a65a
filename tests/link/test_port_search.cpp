/*
 * Checks how FindMeterPort searches numbered serial ports for the meter. Each test maps ports 1 to
 * n onto emulators, through temporary settings, with all of them silent except the one meant to
 * answer. The emulators' timestamped request logs give the order in which ports were probed. The
 * search tries the stored port first and then counts up from 1. It writes the port that answered
 * back into the settings, and when no port answers it stores 256 and shows one message.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <memory>

#include "link/link_state.h"
#include "link/port_search.h"
#include "main_window/form_main.h"
#include "platform/settings_store.h"
#include "register_browser/form1.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

using Fault = MeterEmulator::Fault;

// Ports 1 to `count` each lead to an emulator; the meter answers only on `meterPort`.
class PortSearchTest : public ::testing::Test {
  protected:
    // Link state is reset and a new main window is made for each test. TearDown destroys the
    // register browser instance before releasing the window.
    void SetUp() override {
        KD7M::resetLinkState();
        mainWindow = std::make_unique<Form_main>();
    }
    void TearDown() override {
        Form1::destroyInstance();
        mainWindow.reset();
    }

    // ASSERT_TRUE in a void helper returns only from the helper, and the test goes on. Each
    // emulator is kept in meters so it keeps running until the fixture ends.
    void attachPorts(int count, int meterPort) {
        for (int port = 1; port <= count; ++port) {
            auto meter = std::make_unique<MeterEmulator>();
            ASSERT_TRUE(meter->start());
            if (port != meterPort) meter->setFault(Fault::Silent);
            settings.mapPort(port, QString::fromStdString(meter->portPath()));
            meters.push_back(std::move(meter));
        }
    }

    // The ports that got the probe, in the order they got it.
    std::vector<int> probeOrder() const {
        // Merges the request logs of all emulators, sorted by arrival time. Pairs compare the time
        // first, so equal times fall back to port order. Every request must be exactly the probe
        // text.
        std::vector<std::pair<std::chrono::steady_clock::time_point, int>> probes;
        for (std::size_t i = 0; i < meters.size(); ++i)
            for (const auto& r : meters[i]->requests()) {
                EXPECT_EQ(r.raw, "R 059\r43");
                probes.emplace_back(r.at, static_cast<int>(i) + 1);
            }
        std::sort(probes.begin(), probes.end());
        std::vector<int> order;
        for (const auto& p : probes) order.push_back(p.second);
        return order;
    }

    // The "<missing>" default tells an absent key apart from any stored port.
    QString storedPort() const { return SettingsStore::get("Comm Settings", "USBPort", "<missing>"); }

    TempSettings settings;
    std::vector<std::unique_ptr<MeterEmulator>> meters;
    std::unique_ptr<Form_main> mainWindow;
};

// The stored port answers the first probe, so it is the only port probed, and the port is closed
// again afterwards.
TEST_F(PortSearchTest, MeterOnTheStoredPortIsFoundWithTheFirstProbe) {
    attachPorts(3, 3);
    SettingsStore::set("Comm Settings", "USBPort", "3");
    EXPECT_EQ(Timer_wait::FindMeterPort(Form1::instance().MSComm1, 3), 3);
    EXPECT_EQ(probeOrder(), std::vector<int>{3});
    EXPECT_EQ(storedPort(), "3");
    EXPECT_FALSE(Form1::instance().MSComm1.portOpen());
}

// Port 5 is probed first, then 1 upward, so port 5 is probed a second time. The search stops at 7,
// the port that answered, and stores it.
TEST_F(PortSearchTest, StoredPortFirstThenFromOneUpward) {
    attachPorts(7, 7);
    SettingsStore::set("Comm Settings", "USBPort", "5");
    EXPECT_EQ(Timer_wait::FindMeterPort(Form1::instance().MSComm1, 5), 7);
    EXPECT_EQ(probeOrder(), (std::vector<int>{5, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(storedPort(), "7");
}

// "256" is the value a failed search stores, and "COM5" converts to 0. The key is removed outright
// for the missing case. All three start at port 1.
TEST_F(PortSearchTest, NoUsableStoredPortStartsAtOne) {
    attachPorts(2, 2);
    for (const char* stored : std::initializer_list<const char*>{"256", "COM5", nullptr}) {
        SCOPED_TRACE(stored ? stored : "missing key");
        for (auto& m : meters) m->clearRequests();
        SettingsStore::set("Comm Settings", "USBPort", stored ? stored : "");
        if (!stored) QSettings(settings.iniPath(), QSettings::IniFormat).remove("Comm Settings/USBPort");
        const double start = stored ? QString(stored).toDouble() : 1;
        EXPECT_EQ(Timer_wait::FindMeterPort(Form1::instance().MSComm1, int(start)), 2);
        EXPECT_EQ(probeOrder().front(), 1);
    }
}

// Only the echo matters: a reply with a bad checksum still identifies the port.
TEST_F(PortSearchTest, ProbeLooksOnlyForTheEchoNotTheChecksum) {
    attachPorts(1, 1);
    meters[0]->setFault(Fault::BadChecksum);
    EXPECT_EQ(Timer_wait::FindMeterPort(Form1::instance().MSComm1, 1), 1);
}

// No emulators are attached. The search returns 0, stores "256" and shows exactly one message,
// which the scripted prompt answers.
TEST_F(PortSearchTest, SearchThatFindsNothingStores256AndSaysSo) {
    ScriptedPrompts prompts;
    prompts.answerMessage("KD7M USB Port was not found");
    EXPECT_EQ(Timer_wait::FindMeterPort(Form1::instance().MSComm1, 1), 0);
    EXPECT_EQ(storedPort(), "256");
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "KD7M USB Port was not found");
    EXPECT_EQ(prompts.seen()[0].title, "Meradyn Q31x/Q32x");
}

}  // namespace
