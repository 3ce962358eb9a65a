/*
 * Tests whole logging runs: which seconds write rows, the workbook layout, the lines shown on
 * screen, failed saves, the overwrite question, and how Stop, the close box, program exit and a
 * full sheet end a run. The workbook is read back two ways, through the fixture's Python reader as
 * JSON and through the project's own xlsx reader for long runs. second() moves the fixture clock
 * on and calls the log timer's handler. A save happens only when a test calls the save handler,
 * starts the save timer or stops the run. Headers sit on row 9 and data rows begin at row 10.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <memory>
#include <utility>

#include "link/number_format.h"
#include "link/register_reads.h"
#include "logger/log_workbook.h"
#include "platform/program_exit.h"
#include "platform/spreadsheet/cell_reference.h"
#include "platform/spreadsheet/xlsx_reader.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "tests/logger/logger_fixture.h"

using Prompts::Answer;

namespace {

// In the JSON each cell is kept under "cells" by its reference, such as "C10". A cell that is not
// there gives an undefined value.
QJsonValue valueAt(const QJsonObject& book, const QString& cell) {
    return book.value("cells").toObject().value(cell).toObject().value("value");
}

// The sheet as our own reader sees it, for runs too long to print.
Spreadsheet::SheetData readSheet(const QString& file) {
    // A failed read fails the test and returns an empty sheet, so the caller can still go on.
    auto book = Spreadsheet::XlsxReader::read(file);
    EXPECT_TRUE(book.ok()) << book.error().toStdString();
    return book.ok() ? book->sheets.at(std::size_t(book->activeSheet)) : Spreadsheet::SheetData{};
}

// Converts the 1-based row and column to the reader's 0-based find. A missing cell gives -1, which
// is distinct from the values these tests expect.
double numberAt(const Spreadsheet::SheetData& sheet, int row, int column) {  // from 1
    const Spreadsheet::Cell* cell = sheet.cells.find(row - 1, column - 1);
    return cell ? cell->number : -1;
}

// The last line that the window shows, without its line end.
QString lastShownLine(const Form_log_recorder& logger) {
    // SkipEmptyParts drops blank pieces, so back() is the last written line. Splitting on '\n'
    // leaves any '\r' at its end.
    QString line = logger.Text_log->toPlainText().split('\n', Qt::SkipEmptyParts).back();
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

// A "was not saved." box that a person leaves open: `whileOpen` runs inside
// it (the event loop and its timers go on), then OK is pressed.
class NotSavedBoxLeftOpen : public ScriptedPrompts {
  public:
    // Runs once, and only for a "was not saved." message.
    std::function<void()> whileOpen;

    Prompts::Answer message(const Prompts::Message& m) override {
        // std::exchange clears whileOpen before the call, so prompts raised inside it do not run
        // it again.
        if (whileOpen && m.text.contains(" was not saved.")) std::exchange(whileOpen, {})();
        return ScriptedPrompts::message(m);
    }
};

// The run's folder can be made to take no file, whoever runs the test: a
// plain file stands in its place while the folder waits beside it.
class LogFolder {
  public:
    explicit LogFolder(const QString& path) : path_(path) { QDir().mkpath(path); }
    // Moves the folder aside and creates a plain file at its path, so no file inside it can be
    // created whatever the permissions.
    void takeNoFile() {
        ASSERT_TRUE(QDir().rename(path_, path_ + ".away"));
        QFile blocker(path_);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The blocking file must be removed before the folder can be renamed back.
    void takeFiles() {
        ASSERT_TRUE(QFile::remove(path_));
        ASSERT_TRUE(QDir().rename(path_ + ".away", path_));
    }

  private:
    QString path_;
};

}  // namespace

// Start writes row 10 at once. At 5 s, fifteen ticks add rows at 5, 10 and 15 s, so max_row is 13.
// Row 9 holds the time stamp, the seconds and one column per parameter with its unit in brackets.
// Every written cell is centred, and column A is about 18 wide against about 11 for the others.
TEST_F(LoggerTest, GoldenWorkbookOfTwoParametersAtFiveSeconds) {
    meter.setValue("R 0", "125.43");
    open({0, 12});
    setSampleTime(0, 0, 5);
    refreshGrid();
    clickStartStop();  // row 10 at once
    second(15);        // rows 11, 12 and 13 as the countdown reaches zero
    clickStartStop();
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_TRUE(logger->Command_exit->isEnabled());

    const QJsonObject book = readBack(path);
    const QJsonObject cells = book["cells"].toObject();
    const CurrentUnits& units = Timer_wait::units();
    EXPECT_EQ(valueAt(book, "A9").toString(), "Time Stamp");
    EXPECT_EQ(valueAt(book, "B9").toString(), "Time (sec)");
    EXPECT_EQ(valueAt(book, "C9").toString(), "Flow [" + units.CurrentFlowUnit + "]");
    EXPECT_EQ(valueAt(book, "D9").toString(), "Gas_temp [" + units.CurrentTempUnit + "]");
    for (const QString& cell : cells.keys())
        EXPECT_EQ(cells[cell].toObject()["align"].toString(), "center") << cell.toStdString();
    EXPECT_EQ(valueAt(book, "A10").toObject()["datetime"].toString(), "2026-03-02T10:00:00");
    EXPECT_EQ(valueAt(book, "A11").toObject()["datetime"].toString(), "2026-03-02T10:00:05");
    EXPECT_EQ(cells["A10"].toObject()["format"].toString(), "m/d/yy h:mm:ss");
    for (auto [cell, seconds] : {std::pair{"B10", 0}, {"B11", 5}, {"B12", 10}, {"B13", 15}})
        EXPECT_EQ(valueAt(book, cell).toDouble(), seconds) << cell;
    EXPECT_EQ(valueAt(book, "C10").toDouble(), 125.43);
    EXPECT_EQ(valueAt(book, "D13").toDouble(), 71.62);
    EXPECT_EQ(book["max_row"].toInt(), 13);
    const QJsonObject widths = book["widths"].toObject();
    EXPECT_NEAR(widths["A"].toDouble(), 18, 1);
    for (const char* column : {"B", "C", "D", "E", "F"})
        EXPECT_NEAR(widths[column].toDouble(), 11, 1) << column;
}

// For each case the test records which of the first twelve ticks move NextLogRow, then checks the
// stamps and column B on disk. A default change of {0, 0} never fires, because the loop starts at
// second 1.
TEST_F(LoggerTest, EachRunsRowsFollowItsOwnSampleTimeFromTheFirstRowAndColumnBAgrees) {
    struct Case {
        const char* what;
        const char* saved;
        int chosen;                   // seconds chosen in the lists before Start; 0: as loaded
        int earlierRun;               // seconds of a run at the saved time, stopped before this one
        std::pair<int, int> change;   // at this second of the run, this sample time is chosen
        std::vector<int> rowSeconds;  // seconds after Start that write a row, up to 12
    };
    const std::vector<int> everyTwo{0, 2, 4, 6, 8, 10, 12};
    for (const Case& c : {
             // In the "changed during the run" case, the 5 s interval running at second 7 still
             // ends at second 10. The new 2 s interval counts from that row, giving 12.
             Case{"the saved time", "5", 0, 0, {}, {0, 5, 10}},
             Case{"a saved 2 s", "2", 0, 0, {}, everyTwo},
             Case{"a saved 1 s", "1", 0, 0, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
             Case{"a time chosen after opening", "5", 3, 0, {}, {0, 3, 6, 9, 12}},
             Case{"a short time chosen over a long saved one", "3570", 2, 0, {}, everyTwo},
             Case{"after a Stop in the middle of a long interval", "60", 2, 10, {}, everyTwo},
             // The interval on when the time is changed runs out; the new one counts from its row.
             Case{"a time changed during the run", "5", 0, 0, {7, 2}, {0, 5, 10, 12}},
         }) {
        SCOPED_TRACE(c.what);
        SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, c.saved);
        QFile::remove(path);
        open({0});
        // The earlier 60 s run stops after 10 s. The new run at 2 s must not inherit the 50 s left
        // over.
        if (c.earlierRun > 0) {
            clickStartStop();
            second(c.earlierRun);
            clickStartStop();
            QFile::remove(path);
        }
        if (c.chosen > 0) setSampleTime(0, 0, c.chosen);
        clickStartStop();
        std::vector<int> rows{0};
        for (int s = 1; s <= 12; ++s) {
            if (s == c.change.first) setSampleTime(0, 0, c.change.second);
            // A row counts as written when NextLogRow moves. rows starts with 0 for Start's own
            // row.
            const int before = logger->NextLogRow;
            second();
            if (logger->NextLogRow != before) rows.push_back(s);
        }
        EXPECT_EQ(rows, c.rowSeconds);
        clickStartStop();

        // On disk, column B holds the seconds between each row's time stamp and the first's.
        const QJsonObject book = readBack(path);
        // Nine rows above the data plus the data rows: three rows at 5 s give 12.
        ASSERT_EQ(book["max_row"].toInt(), 9 + int(c.rowSeconds.size()));
        const auto stamp = [&](int row) {
            const QString cell = QStringLiteral("A%1").arg(row);
            return QDateTime::fromString(valueAt(book, cell).toObject()["datetime"].toString(), Qt::ISODate);
        };
        for (int row = 10; row < 10 + int(c.rowSeconds.size()); ++row) {
            // Both the stamp difference and column B are measured from row 10, not from the row
            // before.
            EXPECT_EQ(stamp(10).secsTo(stamp(row)), c.rowSeconds[std::size_t(row - 10)]) << row;
            EXPECT_EQ(valueAt(book, QStringLiteral("B%1").arg(row)).toDouble(),
                      c.rowSeconds[std::size_t(row - 10)])
                << row;
        }
        closeWindow();
    }
}

// Rows 10 to 14 come from Start plus four ticks. The new selection leaves row 15 empty and puts a
// header for Total alone on row 16. B17 is 5 because the seconds keep counting from the run's
// first row.
TEST_F(LoggerTest, ASelectionChangeStartsANewHeaderAfterOneEmptyRow) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0, 12});
    refreshGrid();
    clickStartStop();
    second(4);  // rows 10-14
    select({20});
    refreshGrid();
    second(2);  // header 16, rows 17 and 18
    clickStartStop();
    const QJsonObject book = readBack(path);
    EXPECT_TRUE(valueAt(book, "A15").isUndefined());
    EXPECT_EQ(valueAt(book, "A16").toString(), "Time Stamp");
    EXPECT_EQ(valueAt(book, "C16").toString(), "Total [" + Timer_wait::units().CurrentTotalUnit + "]");
    EXPECT_TRUE(valueAt(book, "D16").isUndefined());
    EXPECT_EQ(valueAt(book, "B17").toDouble(), 5);
    EXPECT_GT(valueAt(book, "C17").toDouble(), 15000);  // the total, not the flow read before
    EXPECT_TRUE(valueAt(book, "D17").isUndefined());
}

// The refresh with a silent meter leaves Flow at NoValueNumber. Start plus eight ticks write nine
// rows, and the screen keeps only the last eight, from second 1 to second 8.
TEST_F(LoggerTest, ScreenShowsTheLastEightLinesAndAFailedReadAsItsNumber) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    meter.setFault(MeterEmulator::Fault::Silent);
    refreshGrid();
    meter.setFault(MeterEmulator::Fault::None);
    clickStartStop();
    second(8);  // nine rows
    const QStringList lines = logger->Text_log->toPlainText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines.front().startsWith("3/2/26 10:00:01  ")) << lines.front().toStdString();
    EXPECT_TRUE(lines.back().startsWith("3/2/26 10:00:08  "));
    // The decimal point comes from QLocale, so the expected text holds in any locale.
    const QString noValue = QStringLiteral("-1000000000") + QLocale().decimalPoint() + "0  ";
    EXPECT_TRUE(lines.back().endsWith(noValue + "\r") || lines.back().endsWith(noValue))
        << lines.back().toStdString();
    EXPECT_EQ(LogRecorder::state().LoggedLineCount, 8);
    clickStartStop();
    // Row 18 is the ninth data row, and it holds the same no-value number on disk.
    EXPECT_EQ(numberAt(readSheet(path), 18, 3), Timer_wait::NoValueNumber);
}

// Gas_temp is added before any read of it, so its place on screen is blank padding and its cell
// D13 is empty. Row 10 came first, row 11 stays empty, and the new header sits on row 12. After a
// refresh, row 14 carries both values.
TEST_F(LoggerTest, AParameterNotReadYetShowsNothingOnScreenAsItsCellHoldsNothing) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    refreshGrid();
    clickStartStop();  // row 10
    select({0, 12});   // the temperature is not read yet
    second();          // header 12, row 13
    // The "0.0" pattern matches how the screen formats each value.
    const QString flow = NumberFormat::format(125.43, u"0.0");
    EXPECT_EQ(lastShownLine(*logger), "3/2/26 10:00:01  " + flow + "    ");
    refreshGrid();
    second();  // row 14
    EXPECT_EQ(lastShownLine(*logger),
              "3/2/26 10:00:02  " + flow + "  " + NumberFormat::format(71.62, u"0.0") + "  ");
    clickStartStop();

    const QJsonObject book = readBack(path);
    EXPECT_EQ(valueAt(book, "C13").toDouble(), 125.43);
    EXPECT_TRUE(valueAt(book, "D13").isNull() || valueAt(book, "D13").isUndefined());
    EXPECT_EQ(valueAt(book, "D14").toDouble(), 71.62);
}

// The folder stops taking files after row 10, while rows 11 to 40 stay in memory. The first
// failing save opens the box. Behind it the clock and the save timer go on: five more rows, at
// least three more failed turns without a second box, then the folder returns. A later turn writes
// every row up to 45, whose B value is 35.
TEST_F(LoggerTest, TimedSavesGoOnBehindAnOpenNotSavedBoxAndTheFirstThatLandsHoldsEveryRow) {
    LogFolder logs(folder.filePath("logs"));
    path = folder.filePath("logs/run.xlsx");
    SettingsStore::set(LoggerKeys::FileSection, LoggerKeys::Filename, path);
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    refreshGrid();
    clickStartStop();  // row 10
    logs.takeNoFile();
    second(30);  // rows 11-40

    NotSavedBoxLeftOpen box;
    box.answerMessage(path + " was not saved.\r\rPossible cause is insufficient permission");
    int turns = 0;
    // A separate connection to timeout counts the save turns, so the test can wait for them.
    QObject::connect(&logger->Timer_save_to_file, &QTimer::timeout, [&turns] { ++turns; });
    bool savedBehindTheBox = false;
    box.whileOpen = [&] {
        second(5);  // rows 41-45, behind the box
        const int opened = turns;
        EXPECT_TRUE(runUntil([&] { return turns >= opened + 3; })) << "no save turn behind the box";
        EXPECT_FALSE(QFile::exists(path));
        logs.takeFiles();
        savedBehindTheBox = runUntil([&] { return QFile::exists(path); });
    };
    // The save timer's turns come one after another, as 30 s apart would.
    logger->Timer_save_to_file.start(10);
    EXPECT_TRUE(runUntil([&] { return box.allAnswered(); }));
    logger->Timer_save_to_file.stop();
    EXPECT_TRUE(savedBehindTheBox);
    EXPECT_EQ(box.seen().size(), 1u);  // one box, however many saves failed

    const QJsonObject book = readBack(path);
    EXPECT_EQ(book["max_row"].toInt(), 45);
    EXPECT_EQ(valueAt(book, "B45").toDouble(), 35);
    EXPECT_EQ(valueAt(book, "C45").toDouble(), 125.43);
    clickStartStop();
}

// Cancel leaves the 12-byte old file untouched and logging off. After Ok the old file stays until
// the first save replaces it. With no saved sample time the interval is 5 s, so each second(5)
// adds one row, first row 11 and then row 12. The question is not asked again at Stop.
TEST_F(LoggerTest, AnExistingFileIsAskedForOnceAndReplacedOnlyBySavedRows) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old file");
    old.close();
    open({0});
    {
        prompts.answerMessage("File " + path + " already exists. Do you want to overwrite it?",
                              Answer::Cancel);
        clickStartStop();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.seen().size(), 1u);
        EXPECT_FALSE(LogRecorder::state().LoggingOn);
        EXPECT_EQ(logger->lblStatus->text(), "Logging: Off");
        EXPECT_TRUE(logger->Command_exit->isEnabled());
        EXPECT_EQ(QFileInfo(path).size(), 12);
    }
    prompts.answerMessage("already exists", Answer::Ok);
    clickStartStop();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(QFileInfo(path).size(), 12);  // still there until a save replaces it
    second(5);
    logger->Timer_save_to_file_Timer();
    EXPECT_EQ(readSheet(path).cells.rowCount(), 11);
    second(5);
    clickStartStop();
    EXPECT_EQ(prompts.seen().size(), 2u);  // the question came once in the run
    EXPECT_EQ(readSheet(path).cells.rowCount(), 12);
}

// The fault hook makes every workbook write fail. Each failed save turn shows the message under
// the program's title, and the run goes on without a file.
TEST_F(LoggerTest, AFailingSaveIsToldWhileTheRunGoesOnAndStopOffersAnotherName) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    clickStartStop();
    Spreadsheet::XlsxWriter::setFaultHookForTesting(
        [](const QString&) { return Spreadsheet::Status::failure("disk full"); });
    const QString told =
        path +
        " was not saved.\r\rPossible cause is insufficient permission or file is read-only.\r"
        "Please try changing folder or file name.";
    {
        prompts.answerMessage(told);
        second(30);
        saveTurn();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_EQ(prompts.seen().back().title, Prompts::programTitle());
    }
    second(30);
    EXPECT_TRUE(LogRecorder::state().LoggingOn);
    EXPECT_FALSE(QFile::exists(path));

    const QString elsewhere = folder.filePath("elsewhere.xlsx");
    prompts.answerMessage(told)
        .answerMessage("Do you want to save them under another file name?", Answer::Yes)
        .answerFile(elsewhere);
    // Only the first attempt at Stop fails.
    Spreadsheet::XlsxWriter::setFaultHookForTesting([failures = std::make_shared<int>(1)](const QString&) {
        // The shared counter survives copies of the lambda, so only the first write fails. Stop's
        // save fails, Yes leads to the file dialog, and the write to elsewhere succeeds with rows
        // 10 to 70 and B70 at 60.
        return (*failures)-- > 0 ? Spreadsheet::Status::failure("disk full") : Spreadsheet::Status();
    });
    clickStartStop();
    Spreadsheet::XlsxWriter::setFaultHookForTesting({});
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.seen().back().fileKind, Prompts::FileDialog::Kind::AnyName);
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_TRUE(logger->Command_exit->isEnabled());
    const Spreadsheet::SheetData sheet = readSheet(elsewhere);
    EXPECT_EQ(sheet.cells.rowCount(), 70);  // rows 10 to 70: the first and 60 more
    EXPECT_EQ(numberAt(sheet, 70, 2), 60);
}

// The target exists but is read-only. After the overwrite is accepted, every 30-second save turn
// fails and is told while logging stays on. Declining another name at Stop still ends the run and
// enables Exit.
TEST_F(LoggerTest, AReadOnlyTargetIsToldEveryThirtySecondsAndDecliningStillEndsTheRun) {
    QFile target(path);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    QFile::setPermissions(path, QFile::ReadOwner);
    open({0});
    prompts.answerMessage("already exists", Answer::Ok);
    clickStartStop();
    for (int turn = 0; turn < 2; ++turn) {
        prompts.answerMessage(" was not saved.");
        second(30);
        saveTurn();
        EXPECT_TRUE(prompts.allAnswered());
        EXPECT_TRUE(LogRecorder::state().LoggingOn);
    }
    prompts.answerMessage(" was not saved.").answerMessage("another file name?", Answer::No);
    clickStartStop();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_EQ(logger->lblStatus->text(), "Logging: Off");
    EXPECT_TRUE(logger->Command_exit->isEnabled());
}

// Start's row plus seven ticks give rows 10 to 17, all saved by the close box as Stop would.
TEST_F(LoggerTest, TheCloseBoxDuringARunEndsItAsStopDoesWithEveryRowSaved) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    clickStartStop();
    second(7);
    logger->close();
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_TRUE(logger->isUnloaded());
    EXPECT_EQ(readSheet(path).cells.rowCount(), 17);
}

// Stop clicked while the grid refresh retries a register that the meter does
// not answer: the stop is asked for at once, no row comes after the click
// (here the log timer falls due while the refresh goes on), the refresh ends
// after that register's tries, and then the click ends the run.
TEST_F(LoggerTest, StopClickedWhileARefreshWaitsOnASilentMeterEndsTheRunAfterTheCurrentParameter) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({15, 0, 8, 12, 20, 21, 117});
    refreshGrid();
    clickStartStop();  // row 10
    second(2);         // rows 11 and 12
    // Csv, FloVel_mhr and Tsi_volt get no reply, so the refresh first waits on R 15, where the
    // click lands.
    for (const char* silent : {"R 15", "R 8", "R 117"}) meter.setSilent(silent);
    meter.clearRequests();
    QPointer<Form_log_recorder> watched = logger;
    bool stopAtOnce = false;
    QTimer::singleShot(0, logger, [&] {
        QTest::mouseClick(watched->btnDataLogEnable, Qt::LeftButton);
        stopAtOnce = watched->RunStopRequested;
        // The tick queued inside the click falls due during the refresh, and it must not add a row
        // once the stop is asked for.
        QTimer::singleShot(0, watched, [&] { second(); });
    });
    refreshGrid();
    std::vector<std::string> lines;
    for (const auto& r : meter.requests()) lines.push_back(r.raw.substr(0, r.raw.find('\r')));
    EXPECT_TRUE(stopAtOnce) << "the click asked for the stop inside the refresh";
    EXPECT_EQ(Retries::folded(lines), std::vector<std::string>{"R 15"}) << "nothing read after its parameter";
    EXPECT_TRUE(LogRecorder::state().LoggingOn) << "the click's own handler comes after the refresh";
    // runUntil spins the event loop until the deferred click handler has ended the run, with rows
    // 10 to 12 saved.
    ASSERT_TRUE(runUntil([] { return !LogRecorder::state().LoggingOn; }));
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->btnDataLogEnable->text(), "St&art Data Logging");
    EXPECT_EQ(readSheet(path).cells.rowCount(), 12) << "no row after the click";
    EXPECT_FALSE(watched->RunStopRequested);

    // The grid refresh itself goes on with the whole list.
    for (const char* silent : {"R 15", "R 8", "R 117"}) meter.setSilent(silent, false);
    meter.clearRequests();
    refreshGrid();
    // With the replies back, the refresh reaches the last register again. A stop from a run does
    // not cut later refreshes short.
    EXPECT_GE(requestsStartingWith("R 117"), 2) << "the last parameter read and shown";
}

// The main window's Exit saves the run's rows 10 to 13 before the program exit handler. The
// handler is replaced so that the test process goes on.
TEST_F(LoggerTest, TheProgramsExitSavesARunStillOn) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    clickStartStop();
    second(3);
    bool ended = false;
    ProgramExit::setHandler([&](int) { ended = true; });
    form->Command_exit_Click();
    ProgramExit::setHandler({});
    EXPECT_TRUE(ended);
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_EQ(readSheet(path).cells.rowCount(), 13);
}

// Start's row plus 86399 ticks give rows 10 to 86409. Each B equals its row minus 10 and each C
// stays 125.43, while the screen count stays at eight lines.
TEST_F(LoggerTest, ADayAtOneSecondKeepsEveryRow) {
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0, 12});
    refreshGrid();
    clickStartStop();
    constexpr int Day = 24 * 3600;
    for (int s = 1; s < Day; ++s) {
        second();
        if (s % 3600 == 0) logger->Timer_save_to_file_Timer();  // a save every hour keeps the test short
    }
    clickStartStop();
    const Spreadsheet::SheetData sheet = readSheet(path);
    ASSERT_EQ(sheet.cells.rowCount(), 10 + Day - 1);
    for (int row = 10; row < 10 + Day; ++row) {
        ASSERT_EQ(numberAt(sheet, row, 2), row - 10) << row;
        ASSERT_EQ(numberAt(sheet, row, 3), 125.43) << row;
    }
    EXPECT_EQ(LogRecorder::state().LoggedLineCount, 8);
}

// A test hook moves the first data row to two rows before the sheet's end, and the guard's
// destructor restores it even if an assertion fails. Start and two ticks fill the last three rows.
// The next tick has no row left, tells the user, and ends the run with those three rows saved.
TEST_F(LoggerTest, ARunThatFillsTheSheetSaysSoAndStopsWithItsLastRowSaved) {
    constexpr int LastRow = Spreadsheet::kMaxRows;
    struct FirstDataRow {
        FirstDataRow() { LogWorkbook::setFirstDataRowForTesting(LastRow - 2); }
        ~FirstDataRow() { LogWorkbook::setFirstDataRowForTesting(0); }
    } nearTheEnd;
    SettingsStore::set(LoggerKeys::SampleSection, LoggerKeys::SampleTime, "1");
    open({0});
    clickStartStop();  // row LastRow - 2
    second(2);         // the last two rows
    prompts.answerMessage("The worksheet is full: logging stops after row 1048576.");
    second();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_FALSE(LogRecorder::state().LoggingOn);
    EXPECT_EQ(logger->lblStatus->text(), "Logging: Off");

    const Spreadsheet::SheetData sheet = readSheet(path);
    EXPECT_EQ(sheet.cells.rowCount(), LastRow);
    for (int row = LastRow - 2; row <= LastRow; ++row)
        EXPECT_EQ(numberAt(sheet, row, 2), row - (LastRow - 2)) << row;
}
