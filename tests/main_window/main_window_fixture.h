#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "link/globals_state.h"
#include "link/link_state.h"
#include "link/meter_units.h"
#include "link/startup_tables.h"
#include "main_window/access_gate.h"
#include "main_window/form_com_select.h"
#include "main_window/form_main.h"
#include "main_window/main_chart_state.h"
#include "platform/prompts.h"
#include "platform/settings_store.h"
#include "tests/support/held_timers.h"
#include "tests/support/retries.h"
#include "tests/support/temp_settings.h"
#include "tests/support/unexpected_prompts.h"
#include "tools/emulator/meter_emulator.h"

// Runs the event loop until `done` holds, checking every few milliseconds;
// false when it did not come within a bound far above what a test needs.
inline bool runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.exit(0);
    });
    check.start(5);
    QTimer::singleShot(60000, &loop, [&loop] { loop.exit(1); });
    return done() || loop.exec() == 0;
}

// The main window against the emulated meter on port 1, started as the
// program starts it: the port dialog finds the meter and its OK is pressed.
// The polling timer is then stopped so that the test ticks the loop itself on
// a clock of its own.
class MainWindowTest : public ::testing::Test {
  protected:
    // On a busy machine the port search can miss the meter: its probe's reply
    // is collected only after the probe's wait has ended. A person then closes
    // the message and picks the meter's port; other prompts go on to the
    // responder that was there before.
    class PortNotFoundClosed : public PromptsInFront {
      public:
        Prompts::Answer message(const Prompts::Message& m) override {
            if (m.text == "KD7M USB Port was not found") return Prompts::Answer::Ok;
            return next().message(m);
        }
    };

    void SetUp() override {
        KD7M::resetLinkState();
        Globals::resetFlags();
        MainCharts::resetState();
        Globals::resetTables();
        Timer_wait::resetUnits();
        AccessGate::LoginAccessLevel() = 0;
        std::string error;
        ASSERT_TRUE(meter.start(&error)) << error;
        settings.mapPort(1, QString::fromStdString(meter.portPath()));
        SettingsStore::set("Comm Settings", "USBPort", "1");
        // Values that hold still, so that texts can be compared.
        for (auto [key, value] : {std::pair{"R 0", "125.43"},
                                  {"R 12", "71.62"},
                                  {"R 20", "15234.8"},
                                  {"R 21", "812.3"},
                                  {"R 106", "0"}})
            meter.setValue(key, value);
    }

    void TearDown() override {
        form.reset();
        meter.stop();
    }

    // `beforeOk` runs once, just before the port dialog's OK is pressed.
    void load(std::function<void()> beforeOk = {}) {
        form = std::make_unique<Form_main>();
        form->now = [this] { return clock; };
        PortNotFoundClosed notFound;
        QTimer pressOk;
        QObject::connect(&pressOk, &QTimer::timeout, [this, &beforeOk] {
            Form_com_select& dialog = form->comSelect();
            if (!dialog.isVisible() || !dialog.loaded()) return;
            if (KD7M::linkState().SelectedPort == 0) dialog.Combo_com_select->setCurrentIndex(1);
            if (beforeOk) std::exchange(beforeOk, {})();
            dialog.Command_OK_Click();
        });
        pressOk.start(20);
        form->Form_Load();
        form->tmrCharts.stop();
        meter.clearRequests();
    }

    // For a test of another window: the polling loop reads nothing while that
    // window talks to the meter, also when the program starts the loop's
    // timer again; the test still runs the loop's ticks itself with tick().
    void holdPolling() { otherWindowsTimers.hold(&form->tmrCharts); }

    // Moves the clock on and runs one tick of the polling loop.
    void tick(double seconds) {
        clock = clock.addMSecs(qint64(seconds * 1000));
        form->tmrCharts_Timer();
    }

    int requestsStartingWith(const std::string& prefix) const {
        int n = 0;
        for (const auto& r : meter.requests()) n += r.raw.rfind(prefix, 0) == 0;
        return n;
    }

    // The same, with each retry folded into the sending it repeats.
    int sendingsStartingWith(const std::string& prefix) const {
        std::vector<std::string> raw;
        for (const auto& r : meter.requests()) raw.push_back(r.raw);
        int n = 0;
        for (const auto& r : Retries::folded(raw)) n += r.rfind(prefix, 0) == 0;
        return n;
    }

    TempSettings settings;
    MeterEmulator meter;
    std::unique_ptr<Form_main> form;
    HeldTimers otherWindowsTimers;
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0));
};
