#include <sys/resource.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "link/kd7m.h"
#include "link/timer_wait.h"
#include "main_window/access_codes.h"
#include "platform/program_exit.h"
#include "tests/main_window/main_window_fixture.h"
#include "tests/support/scripted_prompts.h"

namespace {

double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A password box that stays open, as a person takes their time to type:
// its own modal loop runs until `closeWhen` holds, then it answers.
class SlowPasswordBox : public ScriptedPrompts {
  public:
    std::function<bool()> closeWhen;
    std::function<void()> onOpen;

    QString input(const Prompts::Input& in) override {
        if (onOpen) onOpen();
        EXPECT_TRUE(runUntil(closeWhen)) << "the box never closed";
        return ScriptedPrompts::input(in);
    }
};

class PollingFaultsTest : public MainWindowTest {
  protected:
    // The program's clock moves on 0.1 s at every tick that runs, as if the
    // polling timer's ticks were exactly on time.
    void tickOnTheProgramClock() {
        form->now = [this] { return clock = clock.addMSecs(100); };
    }

    // Runs the polling timer itself until the program's clock has moved on.
    bool pollFor(double seconds) {
        const QDateTime until = clock.addMSecs(qint64(seconds * 1000));
        form->tmrCharts.start();
        const bool reached = runUntil([&] { return clock >= until; });
        form->tmrCharts.stop();
        return reached;
    }

    // `act` runs once, inside the wait for the first reply that comes: the
    // user acts while the polling loop waits for the meter.
    void duringTheFirstReply(std::function<void()> act) {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(&form->MSComm1, &SerialPort::onComm, form.get(), [connection, act] {
            QObject::disconnect(*connection);
            act();
        });
    }

    std::vector<std::string> requestTexts() const {
        std::vector<std::string> texts;
        for (const auto& r : meter.requests()) texts.push_back(r.raw.substr(0, r.raw.find('\r')));
        return texts;
    }
};

const std::vector<std::string> ReadOutCycle = {"R 022", "R 038", "R 036", "R 000",
                                               "R 012", "R 020", "R 021", "R 106"};

TEST_F(PollingFaultsTest, AClickDuringAPollingReadRunsAfterItWithoutSpoilingIt) {
    meter.setValue("R 17", "2");
    const std::string serviceLogin = ("S 24 " + AccessCodes::ServiceAccessCode()).toStdString();
    const struct {
        const char* button;
        QPushButton* Form_main::*control;
        std::vector<std::string> then;
    } cases[] = {
        {"Exit", &Form_main::Command_exit, {serviceLogin, "S 57 4", "S 24 ?"}},
        {"Configure (login)", &Form_main::Command_cfg, {"S 024 4321", "R 017"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        load();
        int exits = 0, opened = 0;
        ProgramExit::setHandler([&exits](int) { ++exits; });
        form->openers.configuration = [&opened] { ++opened; };
        ScriptedPrompts prompts;
        if (c.control == &Form_main::Command_cfg) prompts.answerInput("Enter Password:", "4321");
        const int errorsBefore = KD7M::linkState().CommErrorCount;
        bool busyAtClick = false;
        duringTheFirstReply([&] {
            busyAtClick = KD7M::LinkBusy();
            QTest::mouseClick(form.get()->*c.control, Qt::LeftButton);
        });
        tick(0.6);
        Timer_wait::WaitMs(10);  // the next yield that holds nothing delivers the click
        ProgramExit::setHandler({});

        EXPECT_TRUE(busyAtClick);
        std::vector<std::string> expected = ReadOutCycle;
        expected.insert(expected.end(), c.then.begin(), c.then.end());
        EXPECT_EQ(Retries::folded(requestTexts()), expected)
            << "each read once, the click's exchanges after them";
        EXPECT_EQ(exits + opened, 1);
        EXPECT_EQ(KD7M::linkState().CommErrorCount - errorsBefore, Retries::retryCount(requestTexts()));
    }
}

TEST_F(PollingFaultsTest, AClickInAnyPhaseOfATickOpensItsBoxAfterTheTickAndTheLoopRunsBehindTheBox) {
    meter.setValue("R 17", "2");
    // The phase is the number of requests the meter has had when the user
    // clicks: 0 is the pause before the units are read, the others fall in
    // the waits for the replies to the first, a middle and the last read.
    const struct {
        const char* phase;
        std::size_t requestsBefore;
        bool busy;
    } phases[] = {
        {"pause before the unit reads", 0, false},
        {"wait for the flow unit", 1, true},
        {"wait for the flow", 4, true},
        {"wait for the alarm word", 8, true},
    };
    for (const auto& p : phases) {
        SCOPED_TRACE(p.phase);
        load();
        tickOnTheProgramClock();
        SlowPasswordBox box;
        box.answerInput("Enter Password:", "4321");
        QDateTime openedAt;
        std::vector<std::string> beforeTheBox;
        box.onOpen = [&] {
            openedAt = clock;
            beforeTheBox = Retries::folded(requestTexts());
            form->tmrCharts.start();
        };
        box.closeWhen = [&] { return clock >= openedAt.addSecs(4); };
        int opened = 0;
        form->openers.configuration = [&opened] { ++opened; };
        bool clicked = false, busyAtClick = false;
        auto click = [&] {
            if (clicked || meter.requests().size() < p.requestsBefore) return;
            clicked = true;
            busyAtClick = KD7M::LinkBusy();
            QTest::mouseClick(form->Command_cfg, Qt::LeftButton);
        };
        QTimer::singleShot(0, form.get(), click);
        const QMetaObject::Connection onReply = QObject::connect(&form->MSComm1, &SerialPort::onComm, click);
        tick(0.6);
        QObject::disconnect(onReply);
        ASSERT_TRUE(clicked);
        EXPECT_EQ(busyAtClick, p.busy);
        EXPECT_FALSE(openedAt.isValid()) << "the box did not open inside the tick";
        ASSERT_TRUE(runUntil([&] { return opened == 1; }));
        form->tmrCharts.stop();
        EXPECT_EQ(beforeTheBox, ReadOutCycle) << "the tick ended its cycle before the box opened";

        // Eight read-out cycles in the four seconds, with their units and alarms.
        const int whileOpen = requestsStartingWith("R 106\r") - 1;
        EXPECT_GE(whileOpen, 7);
        EXPECT_LE(whileOpen, 9);
        EXPECT_EQ(sendingsStartingWith("S 024 4321\r"), 1);
        EXPECT_EQ(sendingsStartingWith("R 017\r"), 1);

        meter.clearRequests();
        ASSERT_TRUE(pollFor(1.0));
        EXPECT_LE(requestsStartingWith("R 106\r"), 3) << "no burst once the box is closed";
        form.reset();
        AccessGate::LoginAccessLevel() = 0;
        Globals::flags().EnteredPassword.clear();
    }
}

TEST_F(PollingFaultsTest, FromExitsFirstWriteOnOnlyExitsRequestsReachASlowMeter) {
    load();
    tickOnTheProgramClock();
    meter.setReplyDelay(std::chrono::milliseconds(60));
    ASSERT_TRUE(pollFor(1.0));
    std::size_t requestsAtExit = 0;
    bool exited = false;
    // The program ends there; the test goes on, so the polling timer must not.
    ProgramExit::setHandler([&](int) {
        exited = true;
        form->tmrCharts.stop();
    });
    form->tmrCharts.start();
    QTimer::singleShot(0, form.get(), [&] {
        requestsAtExit = meter.requests().size();
        QTest::mouseClick(form->Command_exit, Qt::LeftButton);
    });
    const bool ended = runUntil([&] { return exited; });
    form->tmrCharts.stop();
    ProgramExit::setHandler({});
    ASSERT_TRUE(ended);

    std::vector<std::string> afterClick = requestTexts();
    afterClick.erase(afterClick.begin(), afterClick.begin() + std::ptrdiff_t(requestsAtExit));
    const std::vector<std::string> exits = {("S 24 " + AccessCodes::ServiceAccessCode()).toStdString(),
                                            "S 57 4", "S 24 ?"};
    const std::vector<std::string> sent = Retries::folded(afterClick);
    ASSERT_GE(sent.size(), exits.size());
    // A tick that was running when the click came ends first; nothing of the loop after that.
    EXPECT_EQ(std::vector<std::string>(sent.end() - std::ptrdiff_t(exits.size()), sent.end()), exits);
    const auto firstExitWrite = std::find(sent.begin(), sent.end(), exits.front());
    EXPECT_EQ(std::distance(firstExitWrite, sent.end()), std::ptrdiff_t(exits.size()));
}

TEST_F(PollingFaultsTest, AfterAMinuteWithPollingOffTheRead_outsResumeWithOneCycle) {
    load();
    tick(0.6);
    KD7M::linkState().LivePollingEnabled = false;
    for (int i = 0; i < 600; ++i) tick(0.1);
    KD7M::linkState().LivePollingEnabled = true;
    meter.clearRequests();
    for (int i = 0; i < 50; ++i) tick(0.1);
    EXPECT_EQ(sendingsStartingWith("R 106\r"), 10) << "five seconds at the period of half a second";
    EXPECT_EQ(sendingsStartingWith("R 12\r"), 3) << "and a chart sample every two seconds";
}

// The meter behind a fixed device name, pulled out while the program polls
// it and plugged in again later.
TEST_F(PollingFaultsTest, AnUnpluggedMeterCostsNoCpuAndIsPolledAgainOncePluggedIn) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("meter").toStdString();
    ASSERT_TRUE(meter.setLinkPath(path));
    settings.mapPort(1, QString::fromStdString(path));
    load();
    form->now = [] { return QDateTime::currentDateTime(); };
    form->initUpdateRates();
    form->tmrCharts.start();
    ASSERT_TRUE(runUntil([this] { return requestsStartingWith("R 106\r") > 0; }));

    meter.unplug();
    const double cpuBefore = threadCpuSeconds();
    QEventLoop gone;
    QTimer::singleShot(10000, &gone, &QEventLoop::quit);
    gone.exec();
    const double cpu = threadCpuSeconds() - cpuBefore;
    RecordProperty("cpu_seconds_while_gone", std::to_string(cpu));
    EXPECT_LT(cpu, 0.2) << "under 2 % of one core over ten seconds";
    EXPECT_FALSE(form->MSComm1.portOpen());
    EXPECT_EQ(form->lblAlarms[0]->text(), "No response");
    EXPECT_TRUE(form->txtFlow->text().startsWith("0" + QLocale().decimalPoint() + "00000 "));

    meter.clearRequests();
    ASSERT_TRUE(meter.start());
    EXPECT_TRUE(runUntil([this] { return form->lblAlarms[0]->text() == "No alarms"; }));
    EXPECT_TRUE(form->txtFlow->text().startsWith("125"));
    EXPECT_TRUE(form->MSComm1.portOpen());
}

}  // namespace
