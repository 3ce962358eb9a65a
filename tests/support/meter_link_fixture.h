#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "link/comm_trace.h"
#include "link/globals_state.h"
#include "link/kd7m.h"
#include "link/link_state.h"
#include "main_window/form_main.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

// A meter emulator on port 1 and the main window that hosts the link's
// controls, with the meter's port open as the port dialog leaves it.
class MeterLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KD7M::resetLinkState();
        Globals::resetFlags();
        std::string error;
        ASSERT_TRUE(meter.start(&error)) << error;
        settings.mapPort(1, QString::fromStdString(meter.portPath()));
        mainWindow = std::make_unique<Form_main>();
        openMainPort();
    }

    void TearDown() override {
        mainWindow.reset();
        meter.stop();
    }

    void openMainPort() {
        SerialPort& port = mainWindow->MSComm1;
        ASSERT_TRUE(port.setSettings("115200,n,8,1"));
        ASSERT_TRUE(port.setCommPort(1));
        ASSERT_TRUE(port.setPortOpen(true)) << port.errorText().toStdString();
    }

    // The requests as the meter received them.
    std::vector<std::string> received() const {
        std::vector<std::string> raw;
        for (const auto& r : meter.requests()) raw.push_back(r.raw);
        return raw;
    }

    LinkState& link() { return KD7M::linkState(); }

    // Waits that ended without a reply, as the trace shows them; each is also a counted error.
    int failedWaits() {
        int n = 0;
        for (int i = 0; i < link().CommTraceIndex; ++i)
            n += link().CommTrace[i].contains(Timer_wait::TraceBadResponse);
        return n;
    }

    TempSettings settings;
    MeterEmulator meter;
    std::unique_ptr<Form_main> mainWindow;
};
