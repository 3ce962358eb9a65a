/*
 * Tests the port selection dialog that the main window's load shows. The emulated meter must be
 * offered on its stored port, OK must open it and save the settings, and a bad selection, the
 * close box and Exit each behave as the user expects. SetUp resets the shared link state and
 * tables, maps the emulator to port 2, stores 2 as the port and builds a Form_main. loadWith
 * queues a 20 ms poller before Form_Load, so the test's action runs once the dialog is shown and
 * its search has finished. The last test checks that the register browser's single instance is
 * gone once the application's run ends.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "link/link_state.h"
#include "link/startup_tables.h"
#include "main_window/form_com_select.h"
#include "main_window/form_main.h"
#include "platform/program_exit.h"
#include "platform/settings_store.h"
#include "register_browser/form1.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_settings.h"
#include "tools/emulator/meter_emulator.h"

namespace {

// The port dialog with the meter emulator on port 2, stored as the meter's port.
class PortDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Link state and tables are shared across tests, so they start fresh for each one.
        KD7M::resetLinkState();
        Globals::resetTables();
        ASSERT_TRUE(meter.start());
        settings.mapPort(2, QString::fromStdString(meter.portPath()));
        // The stored port is the one the dialog preselects.
        SettingsStore::set("Comm Settings", "USBPort", "2");
        mainWindow = std::make_unique<Form_main>();
    }
    void TearDown() override {
        // The main window goes before the register browser instance is destroyed, and the exit
        // handler is cleared so no later test inherits it.
        mainWindow.reset();
        Form1::destroyInstance();
        ProgramExit::setHandler(nullptr);
    }

    Form_com_select& dialog() { return mainWindow->comSelect(); }

    // Runs the main window's load; `whileShown` acts in the dialog as the user
    // would and leaves it closed.
    void loadWith(std::function<void()> whileShown) {
        QTimer::singleShot(0, [&] {
            // The search runs inside the dialog's load; act once it is over.
            QTimer* poll = new QTimer(mainWindow.get());
            // The poller waits until the dialog is both visible and loaded, since the port search
            // runs inside the dialog's load.
            QObject::connect(poll, &QTimer::timeout, [this, poll, whileShown] {
                if (dialog().isVisible() && dialog().loaded()) {
                    poll->stop();
                    whileShown();
                    // A dialog the action left open would wait for a person.
                    if (dialog().isVisible()) {
                        ADD_FAILURE() << "the port dialog is still open after the test's action";
                        dialog().close();
                    }
                }
            });
            poll->start(20);
        });
        mainWindow->Form_Load();
    }

    TempSettings settings;
    MeterEmulator meter;
    std::unique_ptr<Form_main> mainWindow;
};

TEST_F(PortDialogTest, MeterOnStoredPortIsOfferedAndOkOpensIt) {
    // The stored 1 shows as a ticked box. The test unticks it, and OK saves 0.
    SettingsStore::set("Comm Settings", "checksum_disabled", "1");
    loadWith([this] {
        // The title ends in a space.
        EXPECT_EQ(dialog().windowTitle(), "Meradyn Q31x/Q32x ");
        EXPECT_EQ(dialog().Combo_com_select->currentText(), "COM2");
        EXPECT_TRUE(dialog().Check_USB_checksum_disabled->isChecked());
        dialog().Check_USB_checksum_disabled->setChecked(false);
        QTest::mouseClick(dialog().Command_OK, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog().isVisible());
    // The main window's start-up reads follow the probe.
    ASSERT_FALSE(meter.requests().empty());
    // The first request is the probe on the stored port, compared exactly as sent.
    EXPECT_EQ(meter.requests().front().raw, "R 059\r43");
    // The second request is already the first start-up read, so the first probe found the meter.
    EXPECT_EQ(meter.requests().at(1).raw.rfind("R 132", 0), 0u) << "found with the first probe";
    EXPECT_TRUE(mainWindow->MSComm1.portOpen());
    // Both ends of the link use the same line settings.
    EXPECT_EQ(mainWindow->MSComm1.settings(), "115200,n,8,1");
    EXPECT_EQ(meter.lineSettings(), "115200,n,8,1");
    EXPECT_EQ(SettingsStore::get("Comm Settings", "USBPort", ""), "2");
    EXPECT_EQ(SettingsStore::get("Comm Settings", "checksum_disabled", ""), "0");
    EXPECT_TRUE(KD7M::linkState().LivePollingEnabled);
    EXPECT_FALSE(KD7M::linkState().ChecksumDisabled);
    EXPECT_EQ(KD7M::linkState().SelectedPort, 2);
    // The search ran on the register browser's port, and creating that form named slot 25.
    EXPECT_EQ(Globals::tables().FlowUnitNames[25], "MCFD");
}

TEST_F(PortDialogTest, AMeterOnAPortAboveTheListedOnesIsOfferedAndOpened) {
    // Only port 150 leads to the meter: a probe of it that a busy machine
    // misses is made again in its turn, instead of finding the meter on port 2.
    settings.mapPort(2, {});
    settings.mapPort(150, QString::fromStdString(meter.portPath()));
    SettingsStore::set("Comm Settings", "USBPort", "150");
    loadWith([this] {
        EXPECT_EQ(dialog().Combo_com_select->currentText(), "COM150");
        // The combo index equals the port number, which is why index 0 is no port at all.
        EXPECT_EQ(dialog().Combo_com_select->currentIndex(), 150);
        QTest::mouseClick(dialog().Command_OK, Qt::LeftButton);
    });
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_TRUE(mainWindow->MSComm1.portOpen());
    EXPECT_EQ(mainWindow->MSComm1.commPort(), 150);
    EXPECT_EQ(KD7M::linkState().SelectedPort, 150);
    EXPECT_EQ(SettingsStore::get("Comm Settings", "USBPort", ""), "150");
}

TEST_F(PortDialogTest, OkWithNoneSelectedSaysInvalidPortAndStays) {
    ScriptedPrompts prompts;
    prompts.answerMessage("Invalid Port !");
    loadWith([this] {
        // Index 0 raises the Invalid Port message, and the dialog stays open. The action closes it
        // itself, so the fixture records no failure.
        dialog().Combo_com_select->setCurrentIndex(0);
        QTest::mouseClick(dialog().Command_OK, Qt::LeftButton);
        EXPECT_TRUE(dialog().isVisible());
        dialog().close();
    });
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].title, "Com Port Error");
    EXPECT_EQ(prompts.seen()[0].icon, Prompts::Icon::Critical);
    EXPECT_FALSE(mainWindow->MSComm1.portOpen());
}

TEST_F(PortDialogTest, CloseBoxEndsTheWaitWithoutOpeningAPort) {
    loadWith([this] { dialog().close(); });
    EXPECT_FALSE(dialog().isVisible());
    EXPECT_FALSE(mainWindow->MSComm1.portOpen());
    // Closing without OK leaves polling off and writes no checksum key, which the <missing>
    // default shows.
    EXPECT_FALSE(KD7M::linkState().LivePollingEnabled);
    EXPECT_EQ(SettingsStore::get("Comm Settings", "checksum_disabled", "<missing>"), "<missing>");
}

TEST_F(PortDialogTest, ExitEndsTheProgram) {
    int exitCode = -1;
    ProgramExit::setHandler([&](int code) { exitCode = code; });
    loadWith([this, &exitCode] {
        // Cancel is the dialog's Exit. The handler records the code without ending the process, so
        // the test closes the dialog itself.
        QTest::mouseClick(dialog().Command_cancel, Qt::LeftButton);
        EXPECT_EQ(exitCode, 0);
        dialog().close();
    });
    EXPECT_FALSE(mainWindow->MSComm1.portOpen());
}

}  // namespace

TEST(RegisterBrowserForm, GoesAtTheEndOfTheRunBeforeTheApplicationObject) {
    QPointer<Form1> form(&Form1::instance());
    // The exit is queued so that exec starts and then returns 0.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The null QPointer shows that the instance was destroyed as the run ended.
    EXPECT_TRUE(form.isNull());
}
