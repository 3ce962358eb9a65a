/*
 * Tests the verification judgement rules, the parsing of count replies, and the Form_Zero_check
 * window driven against the emulated meter. Each window test sets meter values, opens a loaded
 * window through the fixture and calls Zero_Check_Verify, which the tests treat as returning once
 * the run has ended. They then compare the requests the meter received, the caption, the result
 * label and the lines of the log file. The log path lives in both Globals::flags() and
 * SettingsStore, and the fixture sets both. Hooks that act during a run (whilePolling, a QTimer)
 * must be set up before Zero_Check_Verify, because they fire from the event loop while the run
 * waits for the meter.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "link/comm_trace.h"
#include "link/link_state.h"
#include "link/number_format.h"
#include "platform/settings_store.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/wheel.h"
#include "tests/verification/verification_fixture.h"
#include "verification/reply_values.h"
#include "verification/verification_judgement.h"
#include "verification/verification_log.h"
#include "verification/verification_windows.h"

namespace {

// One row of inputs to Judge with the caption and result text it must give; in the caption, "."
// stands for the locale's decimal separator and is swapped in before comparing.
struct JudgementCase {
    double difference;
    bool sensorFailure;
    double failLimit;
    const char* caption;  // "." for the regional decimal separator
    const char* resultText;
};

// The rows put the fail rule ahead of the pass rule: 0.5 against a 0.5 limit fails even though it
// is under 0.8, and 0.0 against a 0.0 limit fails too. A sensor failure gives the same FAIL texts
// whether the difference is 0.1 or 9.0.
const JudgementCase judgementCases[] = {
    {0.8, false, 2.0, "Verimo Pass (0.8)", "Verimo PASS "},
    {-0.8, false, 2.0, "Verimo Pass (-0.8)", "Verimo PASS "},
    {0.81, false, 2.0, "Verimo Warning (0.81)", "Verimo WARNING "},
    {-1.5, false, 2.0, "Verimo Warning (-1.5)", "Verimo WARNING "},
    {0.5, false, 0.5, "Verimo Fail (0.5)", "Verimo FAIL "},  // at the limit, below 0.8
    {-2.0, false, 2.0, "Verimo Fail (-2.)", "Verimo FAIL "},
    {0.0, false, 0.0, "Verimo Fail (0.)", "Verimo FAIL "},  // no fail limit read
    {0.1, true, 2.0, "Verimo FAIL  (Sensor failure)", "Verimo FAIL  "},
    {9.0, true, 2.0, "Verimo FAIL  (Sensor failure)", "Verimo FAIL  "},
};

// A request sent again at once is the link's retry after a late reply.
std::vector<std::string> withoutRetries(std::vector<std::string> lines) {
    // std::unique merges only neighbouring equal entries, so "R 248","R 248" becomes one "R 248",
    // while a request that recurs after a different one is kept.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

QStringList logLines(const QString& path) {
    QStringList lines;
    // When ReadLines yields no lines, for example for a missing file, the list stays empty, so a
    // log that was never created counts as zero lines.
    if (const auto read = VerificationLog::ReadLines(path).lines)
        read->forEach([&](QStringView line) { lines << line.toString(); });
    return lines;
}

// The requests that got their replies, from the last sending of `first` on,
// as the link's trace shows them.
std::vector<std::string> answeredFrom(const std::string& first) {
    // The link's trace is read rather than the meter's request list, because the trace shows which
    // requests actually got a reply.
    const LinkState& link = KD7M::linkState();
    std::vector<std::string> answered;
    // Stops one entry short because a request only counts when the entry after it holds a
    // response; a request in the last entry is never counted.
    for (int i = 0; i + 1 < link.CommTraceIndex; ++i) {
        const QString& line = link.CommTrace[i];
        const qsizetype at = line.indexOf(Timer_wait::TraceRequest);
        if (at < 0 || !link.CommTrace[i + 1].contains(Timer_wait::TraceResponse)) continue;
        const QString framed = line.mid(at + Timer_wait::TraceRequest.size());
        // Keeps the text up to the carriage return, dropping the framing and checksum, so entries
        // compare with plain strings such as "R 268".
        const std::string request = framed.left(framed.indexOf(u'\r')).toStdString();
        // Restarts the list at each sending of `first`, so requests from loading or from an
        // earlier run drop out and only the last run is left.
        if (request == first) answered.clear();
        answered.push_back(request);
    }
    return answered;
}

}  // namespace

TEST(VerificationJudgement, FirstRuleThatHoldsDecides) {
    for (const JudgementCase& c : judgementCases) {
        const VerificationVerdict verdict =
            VerificationJudgement::Judge(c.difference, c.sensorFailure, c.failLimit);
        // The streamed difference and limit name the failing row, since the table is checked in a
        // single loop.
        EXPECT_EQ(verdict.caption, QString(c.caption).replace(".", QLocale().decimalPoint()))
            << c.difference << " limit " << c.failLimit;
        EXPECT_EQ(verdict.resultText, QString(c.resultText)) << c.difference;
    }
}

TEST(VerificationReplies, ACountIsTakenOnlyFromAWholeNumberAfterTheEcho) {
    // Only text after the "R 268" echo counts: "2.5" gives 2 and "-1" gives -1, while an empty
    // tail, a missing tail, "Nan" and "1e10" all give no value.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"R 268 5", 5},
        {"R 268 2.5", 2},
        {"R 268 -1", -1},
        {"R 268 ", std::nullopt},
        {"R 268", std::nullopt},
        {"R 268 Nan", std::nullopt},
        {"R 268 1e10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [reply, count] : cases)
        EXPECT_EQ(VerificationReplies::WholeValueAfterEcho(reply), count) << reply;
}

TEST_F(VerificationTest, LoadingShowsThePathAndTheMetersOutputOptionWithoutWriting) {
    meter.setValue("R 248", "1");
    meter.clearRequests();
    // Built directly instead of through openWindow, because openWindow clears the meter's requests
    // after Form_Load and this test checks the requests that loading sends.
    Form_Zero_check& w = *new Form_Zero_check(mainWindow.get());
    // Stored in the fixture's pointer so TearDown deletes the window.
    form = &w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), "Meradyn Q31x/Q32x 3.1.0 Verimo Menu");
    EXPECT_EQ(w.Label_result->text(), QString());
    EXPECT_EQ(w.Text_log_filename->text(), logDir.filePath("Verimo_log.txt"));
    // Index 1 matches the "1" set on R 248 above.
    EXPECT_EQ(w.Combo_flow_option->currentIndex(), 1);
    // Loading only reads R 248; no "S 248" write appears.
    EXPECT_EQ(withoutRetries(script()), std::vector<std::string>{"R 248"});
}

TEST_F(VerificationTest, PassingRunPollsTheMeterJudgesAndCreatesTheLog) {
    // The emulator counts down from 8, one step per count request.
    meter.setValue("Verify steps", "8");
    Form_Zero_check& w = openWindow();
    w.Text_performed_by->setText("Ann Lee");
    // With the tag cleared, the run writes " " back into the box and into the log record.
    w.Text_meter_tag->clear();
    QStringList captions;
    QTimer watch;
    // Samples the button caption every 5 ms and keeps each change, which works only because the
    // run serves the event loop while it waits for replies.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (captions.isEmpty() || captions.back() != w.Command_verify->text())
            captions << w.Command_verify->text();
    });
    watch.start(5);
    w.Zero_Check_Verify();
    watch.stop();

    // 106 and 266 every fourth pass, then once more at the end for the verdict.
    // The meter counts down at every count request it gets: one whose reply
    // a busy machine let miss its time-out is a pass the window never saw.
    const std::vector<std::string> answered = answeredFrom("S 57 173");
    // Counts "R 268" only among answered requests; a count request whose reply came too late is
    // missing here but still moved the meter on, so the two bounds allow for failed waits.
    const int passes = int(std::count(answered.begin(), answered.end(), "R 268"));
    EXPECT_LE(passes, 8);
    EXPECT_GE(passes + failedWaits(), 8);
    std::vector<std::string> expected{"S 57 173"};
    // Builds the expected sequence from the passes actually seen: with 8 passes, four "R 268",
    // then "R 106","R 266", then four more "R 268", then "R 106","R 266" again.
    for (int pass = 1; pass <= passes; ++pass) {
        expected.push_back("R 268");
        if (pass % 4 == 0) expected.insert(expected.end(), {"R 106", "R 266"});
    }
    // After the count ends, the final reads follow in this fixed order and supply the verdict.
    expected.insert(expected.end(), {"R 106", "R 266", "R 270", "R 034", "R 012", "R 038"});
    EXPECT_EQ(answered, expected);
    EXPECT_EQ(w.Label_result->text(), shown("Verimo Pass (-0.35)"));
    EXPECT_EQ(w.Command_verify->text(), " Perform Verimo ");
    // A run has to show at least one progress caption in the button while it polls; the joined
    // list is printed when this fails.
    EXPECT_TRUE(captions.contains(shown("  Verifying   0.     007"))) << captions.join('|').toStdString();
    EXPECT_TRUE(w.Command_exit->isEnabled() && w.Command_log->isEnabled() &&
                w.Command_certificate->isEnabled());
    EXPECT_EQ(w.Text_meter_tag->text(), " ");

    const QStringList lines = logLines(Globals::flags().VerificationLogPath);
    // The new log has four lines: three header lines and one record, starting with the "Ser.Nb"
    // header.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("Ser.Nb\tDate"));
    // The date comes from the fixture's fixed clock, so the month name follows the running locale.
    const QString date = QLocale().toString(QDate(2026, 3, 2), "MMMM dd yyyy");
    // The record is tab-separated: serial, date, time, difference, result text, temperature,
    // performer, then two fields holding a single space each.
    EXPECT_EQ(lines[3], "31C-04127\t" + date + "\t14:05:09\t-0.35\tVerimo PASS \t 71.6 F\tAnn Lee\t \t ");
}

TEST_F(VerificationTest, EachOutcomeOfTheMeterIsJudgedAndRecorded) {
    struct Outcome {
        const char* outcome;
        const char* status;
        const char* caption;
        const char* resultText;
    };
    // The three outcomes go into the same log; the last case passes but has R 106 set to 35, and
    // gives the sensor-failure verdict anyway.
    for (const Outcome& o : {Outcome{"warning", "0", "Verimo Warning (1.24)", "Verimo WARNING "},
                             Outcome{"fail", "0", "Verimo Fail (2.61)", "Verimo FAIL "},
                             Outcome{"pass", "35", "Verimo FAIL  (Sensor failure)", "Verimo FAIL  "}}) {
        meter.setValue("Verify steps", "4");
        meter.setValue("Verify outcome", o.outcome);
        meter.setValue("R 106", o.status);
        Form_Zero_check& w = openWindow();
        w.Zero_Check_Verify();
        EXPECT_EQ(w.Label_result->text(), shown(o.caption)) << o.outcome;
        // Field 4 of the newest record is the result text.
        EXPECT_EQ(logLines(Globals::flags().VerificationLogPath).last().section('\t', 4, 4), o.resultText);
        // Each round deletes its window so the next openWindow starts fresh; the QPointer then
        // reads null for TearDown.
        delete form.data();
    }
    // Three header lines plus three records, so the log was appended to rather than started again.
    EXPECT_EQ(logLines(Globals::flags().VerificationLogPath).size(), 6);  // one header, three records
}

TEST_F(VerificationTest, ACountAlreadyEndedAtTheFirstPollIsJudgedOnTheMetersFinalValues) {
    meter.setValue("Verify steps", "1");
    Form_Zero_check& w = openWindow();
    // With one step the first count reply already reads as finished.
    w.Zero_Check_Verify();
    // Registers 106 and 266 were never read while polling.
    EXPECT_EQ(withoutRetries(script()), (std::vector<std::string>{"S 57 173", "R 268", "R 106", "R 266",
                                                                  "R 270", "R 034", "R 012", "R 038"}));
    EXPECT_EQ(w.Label_result->text(), shown("Verimo Pass (-0.35)"));
    // Field 3 of the record is the difference.
    EXPECT_EQ(logLines(Globals::flags().VerificationLogPath).last().section('\t', 3, 3), "-0.35");
}

TEST_F(VerificationTest, AFinalDifferenceBeyondTheLimitFailsWhateverTheLastPollRead) {
    // Six counts: the poll last reads the difference at the fourth, on the way to 2.61.
    meter.setValue("Verify steps", "6");
    meter.setValue("Verify outcome", "fail");
    Form_Zero_check& w = openWindow();
    w.Zero_Check_Verify();
    // The verdict comes from the final reads, not from the last difference seen while polling.
    EXPECT_EQ(w.Label_result->text(), shown("Verimo Fail (2.61)"));
}

TEST_F(VerificationTest, NanRepliesNeitherEndTheRunNorStandForValues) {
    meter.setValue("Verify steps", "4");
    Form_Zero_check& w = openWindow();
    // The first three replies are Nan; the run must keep polling and must not take those replies
    // as values.
    meter.setFault(MeterEmulator::Fault::Nan, 3);  // the start and the first two counts
    w.Zero_Check_Verify();
    // Two Nan counts, then 1 and 0; a count the link sent again after a failed wait comes on top.
    const std::vector<std::string> s = script();
    // At least the four counts named below; each failed wait can add one more resend.
    EXPECT_GE(std::count(s.begin(), s.end(), "R 268"), 4);
    EXPECT_LE(std::count(s.begin(), s.end(), "R 268"), 4 + failedWaits());
    EXPECT_EQ(w.Label_result->text(), shown("Verimo Pass (-0.35)"));
}

TEST_F(VerificationTest, RepliesTheLinkRetriesLeaveTheVerdictAsTheMeterGaveIt) {
    // Each fault is one the link absorbs by retrying, so the verdict and the logged difference
    // must match an undisturbed run.
    for (MeterEmulator::Fault fault :
         {MeterEmulator::Fault::Late, MeterEmulator::Fault::BadChecksum, MeterEmulator::Fault::WrongRegister,
          MeterEmulator::Fault::SplitReply}) {
        meter.setValue("Verify steps", "6");
        Form_Zero_check& w = openWindow();
        // The fault is set after openWindow, so loading is not affected.
        meter.setFault(fault, 3);
        w.Zero_Check_Verify();
        EXPECT_EQ(w.Label_result->text(), shown("Verimo Pass (-0.35)")) << int(fault);
        EXPECT_EQ(logLines(Globals::flags().VerificationLogPath).last().section('\t', 3, 4),
                  "-0.35\tVerimo PASS ");
        delete form.data();
    }
}

TEST_F(VerificationTest, AbortSendsTheAbortReenablesExitAndTheRunRecordsNoResult) {
    meter.setValue("Verify steps", "40");
    Form_Zero_check& w = openWindow();
    ScriptedPrompts prompts;
    // The run must show exactly this message once.
    prompts.answerMessage("Verimo was aborted. No result was recorded.");
    bool exitEnabledAtOnce = false;
    bool stillPolling = false;
    whilePolling([&] {
        // The first click aborts; Exit and Log have to be enabled right away, even while the
        // aborted run is still polling.
        w.Command_verify->click();
        exitEnabledAtOnce = w.Command_exit->isEnabled() && w.Command_log->isEnabled();
        stillPolling = w.polling();
        w.Command_verify->click();  // the aborted run is still polling: no second run
    });
    // Returns only after the aborted run has finished, which is why the checks follow it.
    w.Zero_Check_Verify();
    EXPECT_TRUE(exitEnabledAtOnce);
    EXPECT_TRUE(stillPolling);
    const std::vector<std::string> s = withoutRetries(script());
    // Exactly one abort and one start: the second click during the abort started no new run.
    EXPECT_EQ(std::count(s.begin(), s.end(), "S 57 174"), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), "S 57 173"), 1);
    EXPECT_TRUE(prompts.allAnswered());
    // An aborted run neither creates nor writes the log.
    EXPECT_FALSE(QFile::exists(Globals::flags().VerificationLogPath));
    EXPECT_EQ(w.Label_result->text(), QString());
    EXPECT_FALSE(w.polling());

    // A run after it records its result again.
    meter.setValue("Verify steps", "1");
    w.Zero_Check_Verify();
    // Four lines again, because the aborted run left no file: this run creates the log with three
    // header lines and its own record.
    EXPECT_EQ(logLines(Globals::flags().VerificationLogPath).size(), 4);
}

TEST_F(VerificationTest, ExitDuringAnAbortedRunHidesTheWindowAndDeletesItOnceTheRunEnds) {
    meter.setValue("Verify steps", "40");
    Form_Zero_check& w = openWindow();
    w.show();
    bool aliveAfterExit = false;
    whilePolling([&] {
        w.Command_verify->click();
        // Exit while the run is still going hides the window but defers deleting it.
        w.Command_exit->click();
        // Flushes deferred deletes at once, to show the window survives until the run ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterExit = !form.isNull() && !w.isVisible();
    });
    w.Zero_Check_Verify();
    EXPECT_TRUE(aliveAfterExit);
    EXPECT_FALSE(QFile::exists(Globals::flags().VerificationLogPath));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // After the run, flushing deferred deletes removes the window.
    EXPECT_TRUE(form.isNull());
}

TEST_F(VerificationTest, TheCloseBoxIsRefusedWhileARunIsInProgress) {
    meter.setValue("Verify steps", "6");
    Form_Zero_check& w = openWindow();
    w.show();
    bool visibleAfterClose = false;
    whilePolling([&] {
        // close() during a run is refused and the window stays visible.
        w.close();
        visibleAfterClose = w.isVisible();
    });
    w.Zero_Check_Verify();
    EXPECT_TRUE(visibleAfterClose);
    // Once the run is over, closing works and deleting follows on the next deferred-delete flush.
    w.close();
    EXPECT_FALSE(w.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(VerificationTest, AMeterThatStopsAnsweringEndsTheRunWithoutAVerdict) {
    meter.setValue("Verify steps", "40");
    Form_Zero_check& w = openWindow();
    // The run gives up after three polls with no count.
    w.bounds.pollsWithoutCount = 3;
    ScriptedPrompts prompts;
    prompts.answerMessage("Verimo did not end");
    // The meter goes silent only once polling has begun, so the start request still succeeds.
    whilePolling([&] { meter.setFault(MeterEmulator::Fault::Silent); });
    w.Zero_Check_Verify();
    EXPECT_EQ(w.Label_result->text(), QString());
    EXPECT_TRUE(w.Command_exit->isEnabled());
    EXPECT_FALSE(QFile::exists(Globals::flags().VerificationLogPath));
}

TEST_F(VerificationTest, AnUnusableFolderStartsNothing) {
    useLog(logDir.filePath("missing/Verimo_log.txt"));
    Form_Zero_check& w = openWindow();
    ScriptedPrompts prompts;
    // Answering No to the missing-folder prompt starts nothing: no request at all reaches the
    // meter.
    prompts.answerMessage("Directory Does Dot Exist", Prompts::Answer::No);
    w.Zero_Check_Verify();
    EXPECT_TRUE(script().empty());
    EXPECT_TRUE(w.Command_exit->isEnabled());
}

TEST_F(VerificationTest, ALogThatCannotBeWrittenIsReportedNotShownAsRecorded) {
    // A folder sitting on the log path cannot be opened as a file.
    ASSERT_TRUE(QDir(logDir.path()).mkdir("taken"));
    // A FIFO nobody reads would hold the run at its end for good.
    ASSERT_EQ(mkfifo(QFile::encodeName(logDir.filePath("fifo")).constData(), 0600), 0);
    // Logs that the viewer and the certificate refuse as larger than a log
    // grows, already or once the record is in: the record would never be seen.
    const std::pair<const char*, qint64> tooLarge[] = {{"20MB.txt", 20 << 20},
                                                       {"full.txt", VerificationLog::MaxFileBytes - 20}};
    for (const auto& [name, size] : tooLarge) {
        QFile log(logDir.filePath(name));
        // resize sets the size without writing content.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.resize(size));
    }
    meter.setValue("Verify steps", "1");
    for (const QString& path : {logDir.filePath("taken"), logDir.filePath("fifo"),
                                logDir.filePath("20MB.txt"), logDir.filePath("full.txt")}) {
        const qint64 sizeBefore = QFileInfo(path).size();
        useLog(path);
        Form_Zero_check& w = openWindow();
        ScriptedPrompts prompts;
        // For every path the run reports the failure, still shows its verdict, leaves Exit enabled
        // and leaves the file's size as it was.
        prompts.answerMessage("The Verimo log file could not be written: " + path);
        w.Zero_Check_Verify();
        EXPECT_TRUE(prompts.allAnswered()) << path.toStdString();
        EXPECT_EQ(w.Label_result->text(), shown("Verimo Pass (-0.35)"));
        EXPECT_TRUE(w.Command_exit->isEnabled());
        EXPECT_EQ(QFileInfo(path).size(), sizeBefore) << path.toStdString();
        delete form.data();
    }
}

TEST_F(VerificationTest, ChoosingTheMetersOwnOptionWritesNothing) {
    Form_Zero_check& w = openWindow();
    w.Combo_flow_option->setCurrentIndex(0);
    // Choosing index 0 with R 248 at 0 only reads R 248; choosing index 1 reads it and then writes
    // "S 248 1", after which the meter holds 1.
    w.Combo_flow_option_Click();
    EXPECT_EQ(withoutRetries(script()), std::vector<std::string>{"R 248"});
    meter.clearRequests();
    w.Combo_flow_option->setCurrentIndex(1);
    w.Combo_flow_option_Click();
    EXPECT_EQ(withoutRetries(script()), (std::vector<std::string>{"R 248", "S 248 1"}));
    EXPECT_EQ(meter.value("R 248"), "1");
}

TEST_F(VerificationTest, TheWheelChoosesTheOutputOptionOnlyWithTheFocus) {
    meter.setValue("R 248", "0");
    Form_Zero_check& w = openWindow();
    w.show();
    w.activateWindow();
    // Events are processed before and after setFocus so the request takes effect; the lambda
    // reports whether the widget actually got focus.
    const auto focusOn = [](QWidget* widget) {
        QApplication::processEvents();
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        return widget->hasFocus();
    };
    ASSERT_TRUE(focusOn(w.Text_performed_by));
    turnWheelOver(*w.Combo_flow_option);
    // With focus on another box, turning the wheel over the combo sends nothing.
    EXPECT_TRUE(script().empty());
    ASSERT_TRUE(focusOn(w.Combo_flow_option));
    turnWheelOver(*w.Combo_flow_option);
    // With focus, the wheel moves the option from 0 and writes "S 248 1".
    EXPECT_EQ(withoutRetries(script()), (std::vector<std::string>{"R 248", "S 248 1"}));
}

TEST_F(VerificationTest, ChangeTakesANewFileInAFolderThatDoesNotExistYet) {
    Form_Zero_check& w = openWindow();
    ScriptedPrompts prompts;
    const QString existing = logDir.filePath("other.txt");
    const QString fresh = logDir.filePath("new/deeper/Verimo_log.txt");
    // Each click takes the next scripted answer: cancel, a folder path that is rejected, an
    // existing file, then a new file in folders that get created after Yes.
    prompts
        .answerFile("")  // cancelled
        .answerFile(logDir.path() + "/")
        .answerMessage("Invalid or Write Protected Path Selected, Try Again")
        .answerFile(existing)
        .answerFile(fresh)
        .answerMessage("Directory Does Dot Exist, Create a new one?", Prompts::Answer::Yes);
    const QString before = Globals::flags().VerificationLogPath;
    w.Command_filename_Click();
    w.Command_filename_Click();
    // Neither the cancel nor the rejected folder path changes the shared path.
    EXPECT_EQ(Globals::flags().VerificationLogPath, before);
    w.Command_filename_Click();  // an existing folder asks nothing
    // Choosing an existing file stores it under the "Korvo" group's "Filename" key.
    EXPECT_EQ(SettingsStore::get("Korvo", "Filename", {}), existing);
    w.Command_filename_Click();
    EXPECT_TRUE(QDir(logDir.filePath("new/deeper")).exists());
    EXPECT_EQ(w.Text_log_filename->text(), fresh);
    EXPECT_EQ(Globals::flags().VerificationLogPath, fresh);
    EXPECT_EQ(SettingsStore::get("Korvo", "Filename", {}), fresh);
}

TEST_F(VerificationTest, TypedPathIsSharedAndStoredAtOnce) {
    Form_Zero_check& w = openWindow();
    // Editing the box updates the shared path and the stored setting with no further action.
    w.Text_log_filename->setText("/tmp/typed.txt");
    EXPECT_EQ(Globals::flags().VerificationLogPath, "/tmp/typed.txt");
    EXPECT_EQ(SettingsStore::get("Korvo", "Filename", {}), "/tmp/typed.txt");
    SettingsStore::set("Korvo", "Filename", "");
    // An empty stored path falls back to the Documents folder under home.
    EXPECT_EQ(VerificationLog::ReadStoredPath(), QDir::homePath() + "/Documents/Verimo_log.txt");
}

TEST_F(VerificationTest, VerimoButtonOpensOneWindowThroughTheAccessGate) {
    VerificationWindows::install(*mainWindow);
    auto shownWindows = [] {
        QList<Form_Zero_check*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Form_Zero_check*>(w); f && f->isVisible()) found << f;
        return found;
    };
    ScriptedPrompts prompts;
    // The first click gets "1234" and is refused with the scripted message, so no window opens.
    prompts.answerInput("Enter Password:", "1234").answerMessage("Wrong password");
    mainWindow->Command_zero_check->click();
    EXPECT_TRUE(shownWindows().isEmpty());

    // The only change before the second attempt is the value the meter holds at R 17.
    meter.setValue("R 17", "2");
    prompts.answerInput("Enter Password:", "1234");
    mainWindow->Command_zero_check->click();
    // The second click has no password answer scripted and opens no second window.
    mainWindow->Command_zero_check->click();  // the open window comes to the front
    ASSERT_EQ(shownWindows().size(), 1);
    form = shownWindows().first();
    EXPECT_EQ(form->Text_log_filename->text(), Globals::flags().VerificationLogPath);
    const std::vector<std::string> s = withoutRetries(script());
    // A single R 248 read shows the window was loaded once.
    EXPECT_EQ(std::count(s.begin(), s.end(), "R 248"), 1);
}
