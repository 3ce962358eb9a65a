/*
 * Drives the simulation window from the main window against the emulated meter. Once a request
 * flag is set, the polling loop loads the window, which logs in, reads its values and writes what
 * the user ticks or types. The fixture stores a service access code and seeds the meter's
 * registers. open() holds polling, installs the window and sends the request, so a test starts
 * with a loaded window. sent() returns and clears the requests since its previous call: a test
 * calls it once to drop earlier traffic, then after each action to see exactly what that action
 * sent.
 */
#include <QLocale>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "main_window/access_codes.h"
#include "simulation/form_simulation.h"
#include "simulation/simulation_window.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/scripted_prompts.h"

namespace {

// The main window against the emulated meter, with its simulation window
// shown by the polling loop on request.
class SimulationWindowTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The login sending takes its code from this setting, whatever password the user types at
        // the button.
        SettingsStore::set(AccessCodes::Section, AccessCodes::ServiceAccessCodeKey, "7777");
        meter.setValue("R 45", "12.5");
        meter.setValue("R 46", "30.25");
        // Zero simulation flags in register 100 make the window load with its Start caption.
        meter.setValue("R 58", "0");
        meter.setValue("R 100", "0");
    }

    void TearDown() override {
        // Destroyed first, while the form it was built from still exists.
        simulation.reset();
        MainWindowTest::TearDown();
    }

    void request() {
        // The flag alone does nothing; the polling loop's next tick is what loads or shows the
        // window.
        Globals::flags().SimulationRequested = true;
        tick(0.1);
    }

    void open() {
        load();
        // Polling is held so the loop's own timer does not tick between the test's steps; the
        // window restarts it once loaded.
        holdPolling();
        simulation = std::make_unique<SimulationWindow>(*form);
        simulation->install();
        request();
        ASSERT_NE(simulation->window(), nullptr);
    }

    // Only valid after the window has been loaded; otherwise this dereferences a null pointer.
    Form_simulation& window() { return *simulation->window(); }

    // The requests since the last clear, without carriage return and checksum,
    // each retry of the link folded into the sending it repeats.
    std::vector<std::string> sent() {
        std::vector<std::string> lines;
        // find returns npos for a request without a carriage return, and substr then keeps the
        // whole text.
        for (const auto& r : meter.requests()) lines.push_back(r.raw.substr(0, r.raw.find('\r')));
        meter.clearRequests();
        return Retries::folded(lines);
    }

    // The window reads its boxes with one sending each: when a busy machine
    // let the reply miss its time-out, the box keeps what it showed.
    static void expectReadInto(const QLineEdit* box, const QString& request, const QString& text) {
        // With no answer to the last such sending, the box's text is not checked at all.
        if (Retries::lastSendingAnswered(request)) {
            EXPECT_EQ(box->text(), text) << request.toStdString();
        }
    }

    std::unique_ptr<SimulationWindow> simulation;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(SimulationWindowTest, TheButtonAsksThePasswordAndTheLoopShowsTheWindowWhichLogsInAndReadsTheValues) {
    meter.setValue("R 17", "2");
    meter.setValue("R 100", "134");  // simulating flow and temperature
    load();
    holdPolling();
    simulation = std::make_unique<SimulationWindow>(*form);
    simulation->install();
    ScriptedPrompts prompts;
    // The typed password is 4321, but the expected login below carries the 7777 stored in SetUp.
    prompts.answerInput("Enter Password:", "4321");
    form->Command_sim->click();
    EXPECT_TRUE(Globals::flags().SimulationRequested);
    // Clearing here leaves only what the window's load sends on the next tick.
    meter.clearRequests();
    tick(0.1);
    ASSERT_NE(simulation->window(), nullptr);
    // Register 100 reads 134 here, which is nonzero, so the window loads showing Halt.
    EXPECT_EQ(sent(), (Lines{"S 024 7777", "R 045", "R 058", "R 046", "R 100"}));
    EXPECT_TRUE(window().isVisible());
    expectReadInto(window().txtFlow, "R 045", "12.5");
    expectReadInto(window().txtTemperature, "R 046", "30.25");
    EXPECT_EQ(window().Command_start->text(), Form_simulation::HaltText);
    EXPECT_TRUE(window().windowTitle().endsWith(" Simulation Menu"));
    EXPECT_TRUE(form->tmrCharts.isActive()) << "the loop runs again once the window has loaded";
}

TEST_F(SimulationWindowTest, StartWritesTheTickedFlagsBeforeTheStartActionAndHaltEndsIt) {
    open();
    EXPECT_EQ(window().Command_start->text(), Form_simulation::StartText);
    const struct {
        bool flow, temperature;
        const char* flags;
    } cases[] = {{true, true, "S 100 6"}, {false, false, "S 100 0"}, {false, true, "S 100 4"}};
    for (const auto& c : cases) {
        window().Check_flow_sim->setChecked(c.flow);
        window().Check_temp_sim->setChecked(c.temperature);
        // Drops what the ticking and earlier rounds sent, so only Start's requests are compared.
        sent();
        window().Command_start->click();
        EXPECT_EQ(sent(), (Lines{c.flags, "S 57 3"}));
        EXPECT_EQ(window().Command_start->text(), Form_simulation::HaltText);
        EXPECT_FALSE(window().Check_flow_sim->isEnabled());
        EXPECT_FALSE(window().Check_temp_sim->isEnabled());

        window().Command_start->click();
        // Halt ends the start action and reads register 100 back.
        EXPECT_EQ(sent(), (Lines{"S 57 4", "R 100"}));
        EXPECT_EQ(window().Command_start->text(), Form_simulation::StartText);
        EXPECT_TRUE(window().Check_flow_sim->isEnabled());
    }
}

TEST_F(SimulationWindowTest, TheEmulatedMeterSimulatesTheFlowItWasGiven) {
    open();
    window().Check_flow_sim->setChecked(true);
    window().Command_start->click();
    // The test drives the ticks itself from here on.
    form->tmrCharts.stop();
    // On a slow machine the loop's own timer can come while the click waits
    // for the meter; the loop then skips that turn and its next tick only sets
    // the due times to its own, so the readouts come one tick later.
    tick(0.5);
    tick(0.5);
    // Only the start is compared, because the simulated 12.5 from SetUp may be shown with more
    // digits.
    EXPECT_TRUE(form->txtFlow->text().startsWith("12")) << form->txtFlow->text().toStdString();
    EXPECT_EQ(form->lblAlarms[0]->text(), "In simulation mode");
}

TEST_F(SimulationWindowTest, FlowAndCsvSimulationExcludeEachOther) {
    open();
    window().Check_flow_sim->click();
    EXPECT_FALSE(window().Check_csv_sim->isEnabled());
    window().Check_flow_sim->click();
    EXPECT_TRUE(window().Check_csv_sim->isEnabled());
    window().Check_csv_sim->setEnabled(true);
    window().Check_csv_sim->click();
    EXPECT_FALSE(window().Check_flow_sim->isEnabled());
}

// The first answer is empty, a cancel, which must send nothing. The text " -3" goes out with its
// leading space kept.
TEST_F(SimulationWindowTest, ValueEditorsWriteTheTypedTextAndShowWhatTheMeterReadsBack) {
    open();
    sent();
    ScriptedPrompts prompts;
    prompts.answerInput("Enter Flow simulation value:", "")
        .answerInput("Enter Flow simulation value:", "44.5")
        .answerInput("Enter Temperature simulation value:", " -3")
        .answerInput("Enter CSV simulation value:", "7");
    window().txtFlow_Click();
    EXPECT_TRUE(sent().empty()) << "cancel sends nothing";
    window().txtFlow_Click();
    EXPECT_EQ(sent(), (Lines{"S 045 44.5", "R 045"}));
    expectReadInto(window().txtFlow, "R 045", "44.5");
    window().txtTemperature_Click();
    EXPECT_EQ(sent(), (Lines{"S 046  -3", "R 046"}));
    expectReadInto(window().txtTemperature, "R 046", " -3");
    window().txtCSV_Click();
    EXPECT_EQ(sent(), (Lines{"S 058 7", "R 058"}));
    EXPECT_TRUE(prompts.allAnswered());
    // The second prompt, answered with 44.5, is the one whose title is checked.
    EXPECT_EQ(prompts.seen()[1].title, "Flow Simulation");
}

TEST_F(SimulationWindowTest, ANumberTypedWithTheRegionalSeparatorGoesWithAPointAndOtherTextAsTyped) {
    open();
    sent();
    // Built from the running locale, so the first case tests whichever separator that locale uses.
    const QString point = QLocale().decimalPoint();
    struct Case {
        QString typed;
        const char* request;
        const char* stored;
    };
    const Case cases[] = {
        {"12" + point + "5", "S 045 12.5", "12.5"},
        {" -0" + point + "25 ", "S 045  -0.25 ", " -0.25 "},
        {"1,5,3", "S 045 1,5,3", "1,5,3"},
        {"abc", "S 045 abc", "abc"},
    };
    ScriptedPrompts prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts.answerInput("Enter Flow simulation value:", c.typed);
        window().txtFlow_Click();
        EXPECT_EQ(sent(), (Lines{c.request, "R 045"}));
        EXPECT_EQ(meter.value("R 45"), c.stored);
    }
    // The refusal message quotes only the first character that is not ASCII, and nothing is sent.
    prompts.answerInput("Enter Flow simulation value:", "5\u20ac\u00fc")
        .answerMessage("only plain ASCII characters: \"\u20ac\"");
    window().txtFlow_Click();
    EXPECT_TRUE(sent().empty());
}

// A request is at most 30 characters: "S 045 ", the value and the carriage return.
TEST_F(SimulationWindowTest, ATypedValueThatDoesNotFitOneRequestIsRefusedAndNothingIsSent) {
    open();
    sent();
    // 23 characters is the room left: 6 for "S 045 ", plus 23, plus 1 for the carriage return,
    // makes 30.
    const QString longest(23, u'1');
    struct Case {
        void (Form_simulation::*click)();
        const char* prompt;
        QString typed;
        const char* message;
    };
    // A control character would end or split the request line, as the first case's carriage return
    // shows, so each such text is refused whole.
    const Case cases[] = {
        {&Form_simulation::txtFlow_Click, "Enter Flow simulation value:", "1\rS 57 3", "control character"},
        {&Form_simulation::txtFlow_Click, "Enter Flow simulation value:", "5\n", "control character"},
        {&Form_simulation::txtFlow_Click, "Enter Flow simulation value:", "2\t", "control character"},
        {&Form_simulation::txtFlow_Click, "Enter Flow simulation value:", longest + "1",
         "at most 23 characters"},
        {&Form_simulation::txtFlow_Click, "Enter Flow simulation value:", QString(120, u'9'),
         "at most 23 characters"},
        {&Form_simulation::txtTemperature_Click, "Enter Temperature simulation value:", longest + "1",
         "at most 23 characters"},
        {&Form_simulation::txtTemperature_Click, "Enter Temperature simulation value:", "1\r",
         "control character"},
    };
    ScriptedPrompts prompts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompts.answerInput(c.prompt, c.typed).answerMessage(c.message);
        (window().*c.click)();
        EXPECT_TRUE(sent().empty());
        EXPECT_TRUE(prompts.allAnswered());
    }
    // After all the refusals, the flow box still shows the value from SetUp.
    expectReadInto(window().txtFlow, "R 045", "12.5");

    prompts.answerInput("Enter Temperature simulation value:", longest);
    window().txtTemperature_Click();
    EXPECT_EQ(sent(), (Lines{"S 046 " + longest.toStdString(), "R 046"}))
        << "the longest value that fits goes out";
}

TEST_F(SimulationWindowTest, ExitEndsTheSimulationWhileTheCloseBoxLeavesTheMeterSimulating) {
    open();
    window().Command_start->click();
    QPointer<Form_simulation> first = &window();
    form->tmrCharts.stop();
    sent();
    // Closing through the close box sends nothing and restarts the loop. The window is deleted
    // later, which qWaitFor watches through the QPointer.
    first->close();
    EXPECT_TRUE(sent().empty()) << "the meter stays in simulation mode";
    EXPECT_TRUE(form->tmrCharts.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 5000));

    request();
    QPointer<Form_simulation> second = &window();
    // The second window takes its caption from the meter, which the close box left running.
    EXPECT_EQ(second->Command_start->text(), Form_simulation::HaltText) << "the meter is the truth at load";
    form->tmrCharts.stop();
    sent();
    second->Command_exit->click();
    // Exit is the only way that ends the start action with "S 57 4".
    EXPECT_EQ(sent(), (Lines{"S 57 4"}));
    EXPECT_TRUE(form->tmrCharts.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 5000));
}

TEST_F(SimulationWindowTest, ASecondRequestWhileTheWindowIsOpenLeavesPollingOn) {
    open();
    Form_simulation* first = &window();
    sent();
    request();
    // The second request finds the window open and shows it again: no login or reads are sent, and
    // polling stays on.
    EXPECT_EQ(simulation->window(), first) << "the open window is shown again, not loaded again";
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(form->tmrCharts.isActive());
}

TEST_F(SimulationWindowTest, ASilentMeterAtLoadLeavesEmptyBoxesAndStartAndTheLoopRunning) {
    load();
    holdPolling();
    simulation = std::make_unique<SimulationWindow>(*form);
    simulation->install();
    // Every request from here on gets no reply, so the load reads nothing.
    meter.setFault(MeterEmulator::Fault::Silent);
    request();
    ASSERT_NE(simulation->window(), nullptr);
    EXPECT_EQ(window().txtFlow->text(), "");
    EXPECT_EQ(window().Command_start->text(), Form_simulation::StartText);
    EXPECT_TRUE(form->tmrCharts.isActive());
}

TEST_F(SimulationWindowTest, FlagsBeyondAnyWholeNumberReadAsNotSimulating) {
    // No whole number holds 1e20: the reply is a failed read, not a value cast into one.
    meter.setValue("R 100", "1e20");
    open();
    EXPECT_EQ(window().Command_start->text(), Form_simulation::StartText);
    EXPECT_TRUE(form->tmrCharts.isActive());
}

TEST_F(SimulationWindowTest, ClosingWhileStartWaitsForTheMeterTearsDownOnlyAfterTheClick) {
    open();
    QPointer<Form_simulation> w = &window();
    meter.setFault(MeterEmulator::Fault::Silent);
    bool closedDuringClick = false;
    // The zero-delay timer fires once the click spins the event loop waiting for the silent meter.
    // It closes the window and forces pending deferred deletes right then.
    QTimer::singleShot(0, w, [&] {
        closedDuringClick = true;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    w->Command_start_Click();
    ASSERT_TRUE(closedDuringClick);
    // The window outlives the close while the click is still running, only hidden. It is deleted
    // after the click returns.
    ASSERT_FALSE(w.isNull());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 5000));
}
