/*
 * Tests the serial bus dialog opened by the configuration window's RS-485 button. openDialog seeds
 * the meter's Modbus option (R 278), Hart option (R 279) and bus type (R 125), then clicks the
 * button. Unless asked otherwise, it ends the dialog's click guard by calling Timer1_Timer,
 * because while the guard runs, choices send nothing. Opening reads the options, the bus type,
 * baud rate, parity and the address for the bus, and each choice sets its register and reads it
 * back. Requests are compared after Retries::folded. Further tests cover silent registers, codes
 * with no entry, typed addresses, and closing the dialog or window while an exchange with the
 * meter is still running.
 */
#include <QDir>
#include <QTimer>

#include "configuration/form_rs485.h"
#include "configuration/modeless_dialog.h"
#include "link/app_version_text.h"
#include "tests/configuration/config_window_fixture.h"

// The serial bus dialog opened by its button of the configuration window.
class SerialBusTest : public ConfigWindowTest {
  protected:
    // Opens the dialog on a meter with these options and bus type; the click
    // guard is ended unless `keepGuard`.
    Form_rs485* openDialog(const char* modbus = "1", const char* hart = "1", const char* bus = "1",
                           bool keepGuard = false) {
        // The arguments become the meter's register texts, which the dialog reads when it opens.
        meter.setValue("R 278", modbus);
        meter.setValue("R 279", hart);
        meter.setValue("R 125", bus);
        if (!open()) return nullptr;
        window->Command_rs485->click();
        // dialog is a QPointer, so tests can see when the dialog has been deleted.
        dialog = ModelessDialogs::current<Form_rs485>();
        // Calling the timer's handler directly ends the guard at once instead of waiting for the
        // timer.
        if (dialog && !keepGuard) dialog->Timer1_Timer();
        return dialog;
    }

    static QStringList entries(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
        return texts;
    }

    // setCurrentIndex does not emit activated, which Qt sends only for user choices. Emitting it
    // by hand imitates a person picking the entry, which is what the dialog's handlers act on.
    static void choose(QComboBox* list, const QString& text) {
        const int at = list->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        list->setCurrentIndex(at);
        emit list->activated(at);
    }

    std::vector<std::string> folded() const { return Retries::folded(sent()); }

    // Reports whether each of the three frames is not hidden. isHidden is used because it does not
    // depend on whether the dialog itself is on screen.
    struct Shown {
        bool baud, parity, address;
        bool operator==(const Shown&) const = default;
    };
    Shown shownFields() const {
        return {!dialog->frameBaud->isHidden(), !dialog->frameParity->isHidden(),
                !dialog->frameAddress->isHidden()};
    }

    QPointer<Form_rs485> dialog;
};

TEST_F(SerialBusTest, OpeningReadsTheBusAndShowsWhatTheMeterHolds) {
    ASSERT_TRUE(openDialog());
    // Opening reads both options, then the bus type, baud rate, parity and finally the Modbus
    // address in R 039.
    EXPECT_EQ(folded(),
              (std::vector<std::string>{"R 278\r", "R 279\r", "R 125\r", "R 121\r", "R 122\r", "R 039\r"}));
    EXPECT_EQ(dialog->windowTitle(), Globals::WindowCaption("Serial Comm"));
    EXPECT_EQ(dialog->Combo_bus_type->currentText(), "Modbus");
    EXPECT_EQ(dialog->Combo_baud->currentText(), "9600");
    EXPECT_EQ(dialog->Combo_parity->currentText(), "None");
    EXPECT_EQ(dialog->Text_ID->text(), "1");
    EXPECT_EQ(shownFields(), (Shown{true, true, true}));
    EXPECT_TRUE(writes().empty()) << "filling the lists writes nothing";
}

TEST_F(SerialBusTest, TheBusListFollowsTheMetersOptions) {
    struct Case {
        const char *modbus, *hart;
        QStringList entries;
        bool enabled;
    };
    // Option value 2 gives the Hart entry as "HART", so the text depends on the value and not only
    // on whether it is nonzero. Only 0 for both options disables the list.
    const Case cases[] = {
        {"1", "1", {"None", "Modbus", "Hart"}, true}, {"1", "0", {"None", "Modbus"}, true},
        {"0", "1", {"None", "Hart"}, true},           {"0", "0", {"None"}, false},
        {"2", "1", {"None", "Modbus", "HART"}, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(openDialog(c.modbus, c.hart, "1"));
        EXPECT_EQ(entries(dialog->Combo_bus_type), c.entries) << c.modbus << c.hart;
        EXPECT_EQ(dialog->Combo_bus_type->isEnabled(), c.enabled) << c.modbus << c.hart;
        // The dialog and window are closed and unloaded, so the next case opens a fresh window
        // that reads the new options.
        dialog->Command_exit->click();
        window->close();
        ASSERT_TRUE(waitUntilUnloaded());
    }
}

TEST_F(SerialBusTest, WithNeitherOptionTheBusIsNoneAndNothingIsShown) {
    ASSERT_TRUE(openDialog("0", "0", "1"));
    EXPECT_EQ(dialog->busType(), 0);
    EXPECT_EQ(dialog->Combo_bus_type->currentText(), "None");
    EXPECT_EQ(shownFields(), (Shown{false, false, false}));
}

TEST_F(SerialBusTest, AHartMeterShowsOnlyItsAddressReadFrom419) {
    meter.setValue("R 419", "5");
    // Bus type 4 is Hart, as the set requests in the choice test show.
    ASSERT_TRUE(openDialog("1", "1", "4"));
    EXPECT_EQ(dialog->Combo_bus_type->currentText(), "Hart");
    EXPECT_EQ(shownFields(), (Shown{false, false, true}));
    EXPECT_EQ(dialog->Text_ID->text(), "5");
    // For Hart, the last opening read is R 419 instead of R 039.
    EXPECT_EQ(folded().back(), "R 419\r");
}

TEST_F(SerialBusTest, AChoiceInTheFirstSecondSendsNothing) {
    // Here keepGuard leaves Timer1 running, so the guard is still active.
    ASSERT_TRUE(openDialog("1", "1", "1", true));
    ASSERT_TRUE(dialog->Timer1.isActive());
    meter.clearRequests();
    choose(dialog->Combo_bus_type, "Hart");
    choose(dialog->Combo_baud, "38400");
    choose(dialog->Combo_parity, "Even");
    EXPECT_TRUE(sent().empty());
}

TEST_F(SerialBusTest, EachChoiceIsWrittenAndTheReadBackShown) {
    ASSERT_TRUE(openDialog());
    struct Case {
        QComboBox* Form_rs485::*list;
        const char* choice;
        std::vector<std::string> requests;
        const char* shown;
    };
    // Codes traced from the requests: baud 38400 is 5, baud 1200 is 4, parity Even is 1, and bus
    // types Hart, None and Modbus are 4, 0 and 1. These set requests put two spaces before the
    // code. A bus choice also reads that bus's address: R 419 for Hart, R 039 for Modbus, nothing
    // for None.
    const Case cases[] = {
        {&Form_rs485::Combo_baud, "38400", {"S 121  5\r", "R 121\r"}, "38400"},
        {&Form_rs485::Combo_baud, "1200", {"S 121  4\r", "R 121\r"}, "1200"},
        {&Form_rs485::Combo_parity, "Even", {"S 122  1\r", "R 122\r"}, "Even"},
        {&Form_rs485::Combo_bus_type, "Hart", {"S 125  4\r", "R 125\r", "R 419\r"}, "Hart"},
        {&Form_rs485::Combo_bus_type, "None", {"S 125  0\r", "R 125\r"}, "None"},
        {&Form_rs485::Combo_bus_type, "Modbus", {"S 125  1\r", "R 125\r", "R 039\r"}, "Modbus"},
    };
    for (const Case& c : cases) {
        meter.clearRequests();
        choose(dialog->*c.list, c.choice);
        EXPECT_EQ(folded(), c.requests) << c.choice;
        EXPECT_EQ((dialog->*c.list)->currentText(), c.shown) << c.choice;
    }
    // The meter keeps the value text exactly as sent, leading space included. The last baud
    // choice, 1200, leaves " 4" and the last bus choice, Modbus, leaves " 1".
    EXPECT_EQ(meter.value("R 121"), " 4");
    EXPECT_EQ(meter.value("R 125"), " 1");
}

// After Hart the baud frame is hidden, and a baud choice then sends nothing at all.
TEST_F(SerialBusTest, TheBusTypeDecidesWhatIsShownAndWhetherTheBaudRateIsSent) {
    ASSERT_TRUE(openDialog());
    choose(dialog->Combo_bus_type, "None");
    EXPECT_EQ(shownFields(), (Shown{false, false, false}));
    choose(dialog->Combo_bus_type, "Hart");
    EXPECT_EQ(shownFields(), (Shown{false, false, true}));
    meter.clearRequests();
    choose(dialog->Combo_baud, "38400");
    EXPECT_TRUE(sent().empty()) << "no baud rate without Modbus";
}

TEST_F(SerialBusTest, TheAddressIsSentAsTypedAndShownAsReadBack) {
    ASSERT_TRUE(openDialog());
    {
        meter.clearRequests();
        // ScriptedPrompts answers each prompt whose text matches. allAnswered checks that the
        // scripted answer was actually asked for.
        ScriptedPrompts prompts;
        prompts.answerInput("Enter Meter address", "17");
        dialog->Text_ID->clicked();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.seen().at(0).title, "Meter Address");
        EXPECT_EQ(folded(), (std::vector<std::string>{"S 039 17\r", "R 039\r"}));
        EXPECT_EQ(dialog->Text_ID->text(), "17");
    }
    // With Hart, the prompt and title change and the address is written to and read back from R
    // 479. The Hart opening read uses R 419.
    choose(dialog->Combo_bus_type, "Hart");
    {
        meter.clearRequests();
        ScriptedPrompts prompts;
        prompts.answerInput("Enter HART address", "9");
        dialog->Text_ID->clicked();
        EXPECT_EQ(prompts.seen().at(0).title, "HART Meter Address");
        EXPECT_EQ(folded(), (std::vector<std::string>{"S 479 9\r", "R 479\r"}));
        EXPECT_EQ(dialog->Text_ID->text(), "9");
    }
    {
        meter.clearRequests();
        ScriptedPrompts prompts;
        // An empty answer is given to the Hart prompt and must send nothing.
        prompts.answerInput("Enter HART address", "");
        dialog->Text_ID->clicked();
        EXPECT_TRUE(sent().empty()) << "an empty answer does nothing";
    }
}

TEST_F(SerialBusTest, ATypedAddressWithALineBreakNeverReachesTheMeter) {
    ASSERT_TRUE(openDialog());
    meter.clearRequests();
    ScriptedPrompts prompts;
    // The answer holds a carriage return followed by a second request. The dialog must show a
    // message mentioning a control character and send nothing.
    prompts.answerInput("Enter Meter address", "1\rS 57 2").answerMessage("control character");
    dialog->Text_ID->clicked();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(sent().empty());
}

TEST_F(SerialBusTest, NoReplyAtOpeningOrToAReadBack) {
    // With R 121 silent, opening stops after that read. Parity and address are never read, and the
    // baud list shows no entry.
    meter.setSilent("R 121");
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(folded().back(), "R 121\r") << "the opening ends without baud rate, parity and address";
    EXPECT_EQ(dialog->Combo_baud->currentIndex(), -1);
    meter.setSilent("R 121", false);

    // With R 125 silent after a Hart choice, the missing read-back makes the dialog fall back to
    // bus type 0. It shows None and hides all three frames.
    meter.setSilent("R 125");
    choose(dialog->Combo_bus_type, "Hart");
    EXPECT_EQ(dialog->busType(), 0);
    EXPECT_EQ(dialog->Combo_bus_type->currentText(), "None");
    EXPECT_EQ(shownFields(), (Shown{false, false, false}));
}

TEST_F(SerialBusTest, ACodeWithoutAnEntrySelectsNone) {
    // Baud code 9, parity code 3 and bus type 2 match no entry, so each list shows none.
    meter.setValue("R 121", "9");
    meter.setValue("R 122", "3");
    ASSERT_TRUE(openDialog("1", "1", "2"));
    EXPECT_EQ(dialog->Combo_bus_type->currentIndex(), -1);
    EXPECT_EQ(dialog->Combo_baud->currentIndex(), -1);
    EXPECT_EQ(dialog->Combo_parity->currentIndex(), -1);
}

// Closing the dialog while its handler waits for the meter hides it at once
// and deletes it only after the handler has returned.
TEST_F(SerialBusTest, TheCloseBoxDuringAnExchangeWaitsForTheHandler) {
    ASSERT_TRUE(openDialog());
    meter.clearRequests();
    // This timer polls every millisecond and closes the dialog once the first request has reached
    // the meter, that is, while the baud handler waits for its reply. It fires only because events
    // run during the exchange.
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (meter.requests().empty() || !dialog) return;
        closer.stop();
        dialog->close();
    });
    closer.start();
    choose(dialog->Combo_baud, "38400");
    EXPECT_EQ(folded(), (std::vector<std::string>{"S 121  5\r", "R 121\r"}));
    ASSERT_TRUE(dialog) << "still there right after its handler";
    EXPECT_TRUE(dialog->isHidden());
    // Deletion was posted as a deferred delete. Dispatching those events here completes it, and
    // the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// The picture of the dialog in the documentation: written when
// KD7M_SCREENSHOT_DIR names a folder.
TEST_F(SerialBusTest, Screenshot) {
    const QString folder = qEnvironmentVariable("KD7M_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "KD7M_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(openDialog());
    EXPECT_TRUE(dialog->grab().save(QDir(folder).filePath("serial-bus-dialog.png")));
}

// The configuration window closed while its button's dialog still loads stays
// until the button's handler has returned.
TEST_F(SerialBusTest, TheWindowClosedWhileItsDialogLoadsWaitsForTheButton) {
    ASSERT_TRUE(open());
    // A slow meter keeps the load going past the window's 100 ms close timer.
    meter.setReplyDelay(std::chrono::milliseconds(40));
    // QPointer lets the test see whether the window was deleted while the button's handler ran.
    QPointer<form_unit_select1> watched = window;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Closes the window once the load has sent its first read, R 278, so the close lands
        // during the load.
        if (requestsStartingWith("R 278") == 0 || !watched) return;
        closer.stop();
        watched->close();
    });
    closer.start();
    watched->Command_rs485->click();
    ASSERT_FALSE(watched.isNull());
    // The window must not unload while the handler is still running. waitUntilUnloaded then checks
    // that it unloads afterwards.
    EXPECT_FALSE(watched->isUnloaded()) << "not under the button's handler";
    EXPECT_TRUE(ModelessDialogs::current<Form_rs485>());
    EXPECT_TRUE(waitUntilUnloaded());
}
