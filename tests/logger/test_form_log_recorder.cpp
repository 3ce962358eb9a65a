/*
 * Tests the data logger window. They cover how a saved sample time maps onto the hours, minutes
 * and seconds lists, and the checks Start makes before a run: no parameter, a zero interval, a
 * missing folder, a folder that takes no file, and an existing file. They also cover file
 * selection, the parameter grid refresh, and Exit while a refresh waits on the meter. Each
 * LoggerTest opens the window through the fixture, which stops the window's timers so that the
 * test drives every tick. Prompts come from a script, and LogRecorder state, which holds the
 * selection and run flags, is reset in SetUp.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <utility>

#include "link/link_state.h"
#include "link/register_reads.h"
#include "link/timer_wait.h"
#include "logger/sample_time.h"
#include "platform/spreadsheet/xlsx_reader.h"
#include "tests/logger/logger_fixture.h"
#include "tests/support/retries.h"

using Prompts::Answer;

// fromSaved parses the stored text, split gives the three list positions, and total adds them
// back. Hours stop at 24 and minutes and seconds at 60, so 90060 s shows as 24, 60, 60 rather than
// 25, 1, 0. Likewise 5400 shows as 1, 30, 0.
TEST(SampleTime, SavedTimesShowInTheThreeLists) {
    struct Case {
        QString saved;
        SampleTime::Selection shown;
        int seconds;
    };
    for (const Case& c :
         {Case{"90", {0, 1, 30}, 90}, Case{"5400", {1, 30, 0}, 5400}, Case{"3570", {0, 59, 30}, 3570},
          Case{"90060", {24, 60, 60}, 90060}, Case{"36000", {10, 0, 0}, 36000}, Case{"0", {0, 0, 0}, 0},
          // Times the lists cannot show are the default.
          Case{"90061", {0, 0, 5}, 5}, Case{"-3", {0, 0, 5}, 5}, Case{"2.5", {0, 0, 5}, 5},
          Case{"", {0, 0, 5}, 5}}) {
        // fromSaved keeps a saved "0" as 0. Only the window's load lifts it to one second, as the
        // next test shows.
        const int seconds = SampleTime::fromSaved(c.saved);
        EXPECT_EQ(seconds, c.seconds) << c.saved.toStdString();
        EXPECT_EQ(SampleTime::split(seconds), c.shown) << c.saved.toStdString();
        EXPECT_EQ(SampleTime::total(SampleTime::split(seconds)), c.seconds);
    }
}

// The hours list runs 0 to 24 (25 entries) and the seconds list 0 to 60 (61 entries), so the saved
// maximum 90060 selects the last entry of each list.
TEST_F(LoggerTest, OpensWithTheSavedFileSampleTimeAndTheSevenParameters) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "90060");
    open();
    EXPECT_TRUE(logger->windowTitle().endsWith(" Data Logger"));
    EXPECT_EQ(logger->txtDataLogFilename->text(), path);
    EXPECT_EQ(logger->Combo_hr->currentText(), "24");
    EXPECT_EQ(logger->Combo_min->currentText(), "60");
    EXPECT_EQ(logger->Combo_sec->currentText(), "60");
    EXPECT_EQ(logger->SampleSeconds, 90060);
    EXPECT_EQ(logger->Combo_hr->count(), 25);
    EXPECT_EQ(logger->Combo_sec->count(), 61);
    QStringList names;
    for (int row = 0; row < logger->lstParms->count(); ++row) names << logger->lstParms->item(row)->text();
    // These are the seven names in list order. The fixture's select matches rows by the register
    // number stored under Qt::UserRole, not by position.
    EXPECT_EQ(names, QStringList(
                         {"Csv", "Flow", "FloVel_mhr", "Gas_temp", "Total", "ElapsedTime[Hrs]", "Tsi_volt"}));
    // The "&" marks the button's keyboard accelerator, so the text compares with it included.
    EXPECT_EQ(logger->btnDataLogEnable->text(), "St&art Data Logging");
    EXPECT_EQ(logger->lblStatus->text(), "Logging: Off");

    // A saved zero becomes one second, and the seconds list shows it.
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "0");
    // Form_Load runs again on the open window, rereading the settings just changed.
    logger->Form_Load();
    EXPECT_EQ(logger->SampleSeconds, 1);
    EXPECT_EQ(logger->Combo_sec->currentText(), "01");
}

// The choice from the lists reaches settings only at Exit, so 24/60/60 comes back as "90060". Exit
// also turns live polling back on.
TEST_F(LoggerTest, SampleTimeFollowsTheListsAndIsSavedAtExit) {
    open();
    setSampleTime(10, 0, 0);
    EXPECT_EQ(logger->SampleSeconds, 36000);
    setSampleTime(24, 60, 60);
    logger->Command_exit_Click();
    EXPECT_TRUE(logger->isUnloaded());
    EXPECT_EQ(SettingsStore::get(LoggerKeys::SampleSection, LoggerKeys::SampleTime, ""), "90060");
    EXPECT_TRUE(KD7M::linkState().LivePollingEnabled);
}

// Choosing all zeros turns the seconds list to "01". Setting 1/0/0 first leaves seconds at "00".
// Then moving hours alone to 0 gives a total of zero that no list corrects, and Start refuses with
// an OK/Cancel message.
TEST_F(LoggerTest, ZeroSecondsInTheSecondsListBecomesOneButZeroHoursRefusesStart) {
    open({0});
    setSampleTime(0, 0, 0);
    EXPECT_EQ(logger->Combo_sec->currentText(), "01");
    EXPECT_EQ(logger->SampleSeconds, 1);

    // Hours to zero after the seconds list shows "00" leaves a sample time of zero.
    setSampleTime(1, 0, 0);
    logger->Combo_hr->setCurrentIndex(0);
    logger->Combo_hr_Click();
    prompts.answerMessage("Sample Time Interval is zero, select it and try again");
    clickStartStop();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_EQ(prompts.seen().back().buttons, Prompts::Buttons::OkCancel);
}

// A person who clicks the Start button again while Start's question is open.
class ClickedAgainDuringAQuestion : public ScriptedPrompts {
  public:
    // This runs once, at the first message shown.
    std::function<void()> click;

    Prompts::Answer message(const Prompts::Message& m) override {
        // std::exchange empties click before calling it, so any message raised by that nested
        // click does not click again.
        if (click) std::exchange(click, {})();
        return ScriptedPrompts::message(m);
    }
};

// Both questions Start can ask are covered, the missing folder and the existing file. A second
// click that arrives while the question is open must be ignored: one prompt is seen and the run
// starts once.
TEST_F(LoggerTest, ClicksOnStartWhileItsStartRunsAreIgnored) {
    QFile existing(folder.filePath("there.xlsx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct {
        QString file;
        QString question;
        Answer answer;
    } cases[] = {
        {folder.filePath("new/run.xlsx"), "does not exist.?", Answer::Yes},
        {existing.fileName(), "already exists. Do you want to overwrite it?", Answer::Ok},
    };
    // At a one-second sample time, second(2) adds two rows after the row Start writes.
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, c.file);
        open({0});
        ClickedAgainDuringAQuestion person;
        person.answerMessage(c.question, c.answer);
        person.click = [this] { logger->btnDataLogEnable->click(); };
        clickStartStop();
        EXPECT_TRUE(person.allAnswered());
        EXPECT_EQ(person.seen().size(), 1u);
        EXPECT_TRUE(LogRecorder::state().LoggingOn);
        EXPECT_EQ(logger->btnDataLogEnable->text(), "St&op Data Logging");
        EXPECT_EQ(logger->lblStatus->text(), "Logging: On");
        second(2);
        clickStartStop();
        EXPECT_FALSE(LogRecorder::state().LoggingOn);
        EXPECT_EQ(Spreadsheet::XlsxReader::read(c.file)->sheets.at(0).cells.rowCount(), 12);  // rows 10-12
        // The window is closed so that the next case's open() reads the new file name afresh.
        closeWindow();
    }
}

// With nothing selected, Start warns under the title "Note" and the button keeps its Start text.
TEST_F(LoggerTest, StartRefusesWithoutAParameterAndLeavesLoggingOff) {
    open();
    prompts.answerMessage("Please choose at least one parameter to log");
    clickStartStop();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.seen().back().title, "Note");
    EXPECT_EQ(prompts.seen().back().icon, Prompts::Icon::Warning);
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_EQ(logger->btnDataLogEnable->text(), "St&art Data Logging");
}

// No leaves logging off and the same window can try again. Yes then creates both missing levels
// and starts the run, and Exit is disabled while the run is on.
TEST_F(LoggerTest, AMissingFolderIsCreatedOnYesAndNoLeavesLoggingOffForANewAttempt) {
    const QString nested = folder.filePath("a/b/run.xlsx");
    SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, nested);
    open({0});
    {
        // The question names the folder with its trailing slash, followed by a carriage return
        // before the rest of the text.
        prompts.answerMessage("Directory :" + folder.filePath("a/b/") + " does not exist.?\rDo you wish",
                              Answer::No);
        clickStartStop();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_FALSE(LogRecorder::state().LoggingOn);
        EXPECT_EQ(logger->lblStatus->text(), "Logging: Off");
    }
    prompts.answerMessage("does not exist.?", Answer::Yes);
    clickStartStop();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(QDir(folder.filePath("a/b")).exists());
    EXPECT_TRUE(LogRecorder::state().LoggingOn);
    EXPECT_EQ(logger->btnDataLogEnable->text(), "St&op Data Logging");
    EXPECT_FALSE(logger->Command_exit->isEnabled());
}

// Start checks the folder by creating a file in it. The user's junk.txt must keep its content.
// Under /proc no new file can be made for any user, so the check fails and Start shows an "Error"
// box.
TEST_F(LoggerTest, AFolderThatTakesNoFileRefusesStartAndAUsersJunkFileIsLeftAlone) {
    QFile junk(folder.filePath("junk.txt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("mine");
    junk.close();
    open({0});
    clickStartStop();  // the probe takes another name beside the user's file
    EXPECT_TRUE(LogRecorder::state().LoggingOn);
    ASSERT_TRUE(junk.open(QIODevice::ReadOnly));
    EXPECT_EQ(junk.readAll(), "mine");
    junk.close();
    clickStartStop();

    // A folder where no file can be made, whoever the user is.
    SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, "/proc/run.xlsx");
    logger->Form_Load();
    prompts.answerMessage("Error creating test file in folder:/proc/.\r Please change filename or folder.");
    clickStartStop();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.seen().back().title, "Error");
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
}

// The dialog is the any-name kind and opens at the current path. A non-Excel name is refused with
// a message, and a cancel (empty answer) changes nothing. An accepted name goes into the field and
// into settings at once.
TEST_F(LoggerTest, SelectTakesANewWorkbookNameWithoutAQuestionAndRefusesOtherNames) {
    open();
    const QString chosen = folder.filePath("new.xlsx");
    {
        prompts.answerFile(folder.filePath("notes.txt"));
        prompts.answerMessage("Log Filename needs to be an Excel type");
        logger->Command_excel_file_select_Click();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.seen().front().fileKind, Prompts::FileDialog::Kind::AnyName);
        EXPECT_EQ(prompts.seen().front().defaultText, path);
        EXPECT_EQ(logger->txtDataLogFilename->text(), path);
    }
    {
        prompts.answerFile("");  // cancelled
        logger->Command_excel_file_select_Click();
        EXPECT_EQ(logger->txtDataLogFilename->text(), path);
    }
    prompts.answerFile(chosen);
    logger->Command_excel_file_select_Click();
    EXPECT_EQ(logger->txtDataLogFilename->text(), chosen);
    EXPECT_EQ(SettingsStore::get(LoggerKeys::FileSection, LoggerKeys::Filename, ""), chosen);
}

// Row 0 is the header. Data rows follow the list order, not the order passed to open, so Csv (15)
// comes first. Column 0 shows the register number, so Flow's row shows "0", and values are
// formatted with QLocale.
TEST_F(LoggerTest, GridShowsTheSelectedParametersWithUnitsAndKeepsTextAfterAFailedRead) {
    meter.setValue("R 15", "0.975");
    open({15, 0, 8, 12, 117});
    refreshGrid();
    FlexGrid& grid = *logger->MSFlexGrid1;
    ASSERT_EQ(grid.rows(), 6);
    EXPECT_EQ(grid.textMatrix(0, 0), "Index");
    EXPECT_EQ(grid.textMatrix(0, 2), "Value");
    const CurrentUnits& units = Timer_wait::units();
    EXPECT_EQ(grid.textMatrix(1, 1), "Csv []");
    EXPECT_EQ(grid.textMatrix(2, 1), "Flow [" + units.CurrentFlowUnit + "]");
    EXPECT_EQ(grid.textMatrix(3, 1), "FloVel_mhr [m/hr]");
    EXPECT_EQ(grid.textMatrix(4, 1), "Gas_temp [" + units.CurrentTempUnit + "]");
    EXPECT_EQ(grid.textMatrix(5, 1), "Tsi_volt []");  // whatever unit the row before shows
    EXPECT_EQ(grid.textMatrix(2, 0), "0");
    EXPECT_EQ(grid.textMatrix(1, 2), QLocale().toString(0.975));
    EXPECT_EQ(LogRecorder::state().LogParamValues[0], 0.975);

    // After a read that got no reply, the cell keeps its last text while LogParamValues holds
    // NoValueNumber.
    meter.setFault(MeterEmulator::Fault::Silent);
    refreshGrid();
    meter.setFault(MeterEmulator::Fault::None);
    EXPECT_EQ(grid.textMatrix(1, 2), QLocale().toString(0.975));
    EXPECT_EQ(LogRecorder::state().LogParamValues[0], Timer_wait::NoValueNumber);
}

// With the Late fault the refresh is still waiting at 30 ms, which exitedDuringRefresh must show.
// Exit then cannot unload the window and starts tmrShutDown instead. Calling its handler by hand
// stands in for its tick, which finishes the unload and saves the sample time.
TEST_F(LoggerTest, ExitWhileARefreshWaitsClosesOnceTheRefreshReturns) {
    open({0, 12});
    meter.setFault(MeterEmulator::Fault::Late);
    bool exitedDuringRefresh = false;
    QTimer::singleShot(30, logger, [&] {
        exitedDuringRefresh = logger->GridRefreshBusy;
        logger->Command_exit_Click();
    });
    refreshGrid();
    meter.setFault(MeterEmulator::Fault::None);
    ASSERT_TRUE(exitedDuringRefresh);
    ASSERT_TRUE(logger);
    EXPECT_FALSE(logger->isUnloaded());
    EXPECT_TRUE(logger->tmrShutDown.isActive());
    logger->tmrShutDown_Timer();
    EXPECT_TRUE(logger->isUnloaded());
    EXPECT_FALSE(logger->tmrShutDown.isActive());
    EXPECT_TRUE(SettingsStore::contains(LoggerKeys::SampleSection, LoggerKeys::SampleTime));
}

// A click on Exit while the refresh waits for a silent meter: the refresh ends after the parameter
// it is reading, and the window goes once it has returned.
TEST_F(LoggerTest, ExitClickedWhileARefreshWaitsOnASilentMeterStopsItAfterTheCurrentParameter) {
    // The meter is silent, so the click at 0 ms lands during the first read, R 15 for Csv.
    // Retries::folded collapses repeated tries of one command into one line.
    open({15, 0, 8, 12, 20, 21, 117});
    meter.clearRequests();
    meter.setFault(MeterEmulator::Fault::Silent);
    // A QPointer is used because Exit deletes the window once it completes.
    QPointer<Form_log_recorder> watched = logger;
    int exits = 0;
    // Counts the button's clicked signal, to prove the single mouse click ran Exit once.
    QObject::connect(logger->Command_exit, &QPushButton::clicked, [&] { ++exits; });
    bool stopAtOnce = false;
    QTimer::singleShot(0, logger, [&] {
        QTest::mouseClick(watched->Command_exit, Qt::LeftButton);
        stopAtOnce = watched->StopRequested;
    });
    refreshGrid();
    std::vector<std::string> lines;
    for (const auto& r : meter.requests()) lines.push_back(r.raw.substr(0, r.raw.find('\r')));
    EXPECT_TRUE(stopAtOnce) << "the click asked for the stop inside the refresh";
    EXPECT_EQ(Retries::folded(lines), std::vector<std::string>{"R 15"})
        << "nothing read after the click's parameter";
    ASSERT_TRUE(watched);
    EXPECT_FALSE(watched->isUnloaded()) << "the rest of Exit waits for the refresh";
    // WaitMs lets the deferred rest of Exit run after the refresh has returned.
    Timer_wait::WaitMs(10);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(!watched || watched->isUnloaded());
    // No further request reached the meter during the wait.
    EXPECT_EQ(meter.requests().size(), lines.size());
    meter.setFault(MeterEmulator::Fault::None);
}

// While a report runs, Exit does not turn live polling back on.
TEST_F(LoggerTest, ExitLeavesPollingOffWhileAReportRuns) {
    open();
    KD7M::linkState().LivePollingEnabled = false;
    Globals::flags().ReportRunning = true;
    logger->Command_exit_Click();
    EXPECT_FALSE(KD7M::linkState().LivePollingEnabled);
    Globals::flags().ReportRunning = false;
}

// The selection and LogParamCount live in LogRecorder state, not in the window. A fresh window
// therefore shows Flow (row 1, register 0) and Total (row 4, register 20) still selected.
TEST_F(LoggerTest, SelectionAndRunStateOutliveTheWindow) {
    open({0, 20});
    logger->Command_exit_Click();
    // Flushes deleteLater, so the QPointer is null once the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(logger);
    open();
    EXPECT_FALSE(logger->lstParms->item(0)->isSelected());
    EXPECT_TRUE(logger->lstParms->item(1)->isSelected());
    EXPECT_TRUE(logger->lstParms->item(4)->isSelected());
    EXPECT_EQ(LogRecorder::state().LogParamCount, 2);
}
