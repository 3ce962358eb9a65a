/*
 * Tests saving the meter's configuration to a text file and recalling it, driven through the
 * configuration window's Save and Recall buttons against a meter emulator. Two ConfigFile helpers
 * are also checked directly. readBackMatches decides whether a value read back counts as the
 * file's value. parseLine accepts only saved-shape lines for allowed registers and splits each
 * into an "S" write and an "R" read-back. Fixture tests script every prompt with ScriptedPrompts,
 * click a button, then check the file, the meter's requests, the stored filename and that the page
 * timer runs again. One-millisecond timers that poll the emulator's request count inject clicks,
 * closes or an unplug partway through a save or recall.
 */
#include <sys/stat.h>

#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "configuration/config_file.h"
#include "platform/settings_store.h"
#include "tests/configuration/config_file_fixture.h"

namespace {

// Builds the read requests a save must send, one per listed register in list order, each number
// zero-padded to three digits and ended by a carriage return: register 22 gives "R 022\r". Callers
// compare it with sent() after Retries::folded, so retried requests count once.
std::vector<std::string> listReads() {
    std::vector<std::string> reads;
    for (int reg : ConfigFile::registers(ConfigFile::RegisterList))
        reads.push_back("R " + QString::number(reg).rightJustified(3, u'0').toStdString() + "\r");
    return reads;
}

// Turns saved lines into the writes a recall should send by replacing the first character with "S"
// and appending "\r": "R 22 15" becomes "S 22 15\r".
std::vector<std::string> writesOf(const std::vector<std::string>& lines) {
    std::vector<std::string> writes;
    for (const std::string& line : lines) writes.push_back("S" + line.substr(1) + "\r");
    return writes;
}

}  // namespace

// The cases pin a tolerance of about 1 % of the file's value. For -40, -40.4 and -39.6 pass but
// -40.41 fails. For 3.068 the margin is about 0.0307, so 3.09 passes and 3.1 fails. A sign flip
// fails, and a 0 in the file allows no difference at all.
TEST(ConfigFileLines, TheReadBackMustHoldTheFilesValue) {
    struct Case {
        double file, meter;
        bool matches;
    };
    const Case cases[] = {
        {0, 0, true},       {0, 0.0001, false},  {0, -0.0001, false},  // a 0 must read back exactly
        {-40, -40.4, true}, {-40, -39.6, true},  {-40, -40.41, false}, {-40, 40, false},
        {15, 15, true},     {100, 101, true},    {100, 98.99, false},  {250, 0, false},
        {1e-6, 1e-6, true}, {3.068, 3.09, true}, {3.068, 3.1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigFile::readBackMatches(c.file, c.meter), c.matches)
            << c.file << " read back as " << c.meter;
}

// The rejected inputs include lines that already start with "S", registers outside the allowed
// list and a zero-padded register number. Also rejected are a leading space, a lowercase letter, a
// missing or blank value, no space after "R", a tab, embedded or trailing carriage returns, an
// overlong value and a non-ASCII byte.
TEST(ConfigFileLines, OnlyLinesOfTheSavedShapeBecomeWrites) {
    const QList<int> allowed = ConfigFile::registers(ConfigFile::RegisterList);
    const auto good = ConfigFile::parseLine("R 22 15", allowed);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->write, "S 22 15");
    EXPECT_EQ(good->readBack, "R 22");
    // valueAt is the index where the value starts: "R 22 " is five characters long, so "15" begins
    // at 5.
    EXPECT_EQ(good->valueAt, 5);
    // A value may carry extra spacing and a unit, and the write keeps them byte for byte.
    const auto text = ConfigFile::parseLine("R 104  -40.5 DegF", allowed);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->write, "S 104  -40.5 DegF");
    for (const char* bad :
         {"S 22 15", "S 57 2", "R 57 2", "R 23 Q32x V6.10", "R 022 15", " R 22 15", "r 22 15", "R 22",
          "R 22 ", "R 22  ", "", "R22 15", "R 22 1\t5", "R 22 15\rS 57 2", "R 22 15\r",
          "R 22 123456789012345678901234567", "R 22 15\xe9"})
        EXPECT_FALSE(ConfigFile::parseLine(QString::fromLatin1(bad), allowed)) << bad;
}

TEST_F(ConfigFileTest, SaveWritesEachListedRegistersReplyAsALine) {
    ASSERT_TRUE(open());
    ScriptedPrompts prompts;
    const QString target = path("config.txt");
    prompts.answerFile(target).answerMessage("Saving configuration to " + target + " ?");
    window->Command_save_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.seen().at(0).defaultText, QDir::homePath() + "/Documents/config.txt");
    EXPECT_EQ(prompts.seen().at(1).title, "KD7M_View");
    EXPECT_EQ(read(target), fileBytes(KnownLines));
    // The save sends nothing but the list's reads, once each after folding retries.
    EXPECT_EQ(Retries::folded(sent()), listReads());
    EXPECT_EQ(SettingsStore::get("Configuration", "Filename", ""), target);
    EXPECT_EQ(folderEntries(), QStringList{"config.txt"});
    EXPECT_TRUE(window->Timer_page_update.isActive());
    EXPECT_TRUE(window->lblParmProgress->isHidden());
}

// The stored old.txt becomes the file dialog's default in every case. Each refusal must send
// nothing, must not create the missing folder, and must restart the page timer.
TEST_F(ConfigFileTest, SaveEndsWithThePageTimerRunningAtEachRefusal) {
    ASSERT_TRUE(open());
    SettingsStore::set("Configuration", "Filename", path("old.txt"));
    const QString missingFolder = path("new/sub/config.txt");
    struct Case {
        const char* name;
        std::function<void(ScriptedPrompts&)> script;
    };
    const Case cases[] = {
        {"file dialog cancelled", [](ScriptedPrompts& p) { p.answerFile(""); }},
        {"question cancelled",
         [&](ScriptedPrompts& p) {
             // Only the start of each expected message is scripted, so "Saving" matches the
             // confirmation question.
             p.answerFile(missingFolder).answerMessage("Saving", Prompts::Answer::Cancel);
         }},
        {"no new folder",
         [&](ScriptedPrompts& p) {
             p.answerFile(missingFolder)
                 .answerMessage("Saving")
                 .answerMessage("Directory Does Dot Exist", Prompts::Answer::No);
         }},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        c.script(prompts);
        window->Command_save_cfg->click();
        EXPECT_TRUE(prompts.allAnswered()) << c.name;
        EXPECT_EQ(prompts.seen().at(0).defaultText, path("old.txt")) << c.name;
        EXPECT_TRUE(window->Timer_page_update.isActive()) << c.name;
        EXPECT_TRUE(sent().empty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(path("new"))) << c.name;
        // Stopping the timer means the next case's isActive check can only pass if that case's own
        // refusal restarted it.
        window->Timer_page_update.stop();
    }
}

TEST_F(ConfigFileTest, SaveCreatesAMissingFolderWhenAsked) {
    ASSERT_TRUE(open());
    const QString target = path("new/sub/config.txt");
    ScriptedPrompts prompts;
    prompts.answerFile(target).answerMessage("Saving").answerMessage("Directory Does Dot Exist",
                                                                     Prompts::Answer::Yes);
    window->Command_save_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(read(target), fileBytes(KnownLines));
}

// A save that does not get every register keeps the file it would replace.
TEST_F(ConfigFileTest, AMeterThatStopsAnsweringKeepsTheOldFile) {
    ASSERT_TRUE(open());
    const QString target = path("config.txt");
    struct Case {
        const char* name;
        std::function<void()> fault;
    };
    // The temporary folder gives the meter's link a fixed path for the unplugged case.
    QTemporaryDir linkFolder;
    // Polls every millisecond until the meter has seen 20 requests, then stops itself and unplugs
    // the meter. It is started only by the unplugged case.
    QTimer unplugAtTheTwentiethRead;
    unplugAtTheTwentiethRead.setInterval(1);
    QObject::connect(&unplugAtTheTwentiethRead, &QTimer::timeout, [&] {
        if (meter.requests().size() < 20) return;
        unplugAtTheTwentiethRead.stop();
        meter.unplug();
    });
    const Case cases[] = {
        {"one register silent", [&] { meter.setSilent("R 121"); }},
        {"meter unplugged",
         [&] {
             // Behind a fixed name, so that the link's reopening cannot find another pseudo-terminal
             // that took the unplugged one's number.
             const std::string link = linkFolder.filePath("meter").toStdString();
             // Port 1 in the settings is mapped to the link, so the window reaches the meter
             // through that fixed name.
             ASSERT_TRUE(meter.setLinkPath(link));
             settings.mapPort(1, QString::fromStdString(link));
             unplugAtTheTwentiethRead.start();
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from known old bytes and an empty request log. The checks then show the
        // old file survived and nothing else was written beside it.
        write(target, "the old file\r\n");
        meter.clearRequests();
        c.fault();
        ScriptedPrompts prompts;
        prompts.answerFile(target).answerMessage("Saving").answerMessage("the configuration was not saved");
        window->Command_save_cfg->click();
        EXPECT_TRUE(prompts.allAnswered()) << c.name;
        EXPECT_EQ(read(target), "the old file\r\n") << c.name;
        EXPECT_EQ(folderEntries(), QStringList{"config.txt"}) << c.name << ": no file left behind";
        EXPECT_TRUE(window->Timer_page_update.isActive()) << c.name;
        window->Timer_page_update.stop();
        // Restores register 121's reply so the first case's silence does not carry into later
        // code.
        meter.setSilent("R 121", false);
    }
    // Neither failed save stores the chosen filename.
    EXPECT_TRUE(SettingsStore::get("Configuration", "Filename", "").isEmpty());
}

// A directory at the target path cannot be written as a file. The error is reported with no
// request sent to the meter, and the page timer is restarted.
TEST_F(ConfigFileTest, AFileThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(open());
    const QString target = path("config.txt");
    ASSERT_TRUE(QDir().mkdir(target));
    ScriptedPrompts prompts;
    prompts.answerFile(target).answerMessage("Saving").answerMessage("cannot be saved to " + target);
    window->Command_save_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(window->Timer_page_update.isActive());
}

// The window's buttons stay clickable while the save waits; a second save is
// not started inside the first, and Exit waits for the save to finish.
TEST_F(ConfigFileTest, ClicksDuringASaveNeitherNestASaveNorCutTheFile) {
    // Once ten requests have gone out, the clicker presses Save and then Exit while the first save
    // still waits on the meter. The script holds only one file dialog and one question, and the
    // file must still hold every line. The window may unload only after the save ends, which the
    // QPointer check confirms.
    ASSERT_TRUE(open());
    const QString target = path("config.txt");
    QPointer<form_unit_select1> watched = window;
    QTimer clicker;
    clicker.setInterval(1);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (meter.requests().size() < 10 || !watched) return;
        clicker.stop();
        watched->Command_save_cfg->click();
        watched->Command_exit->click();
    });
    clicker.start();
    ScriptedPrompts prompts;
    prompts.answerFile(target).answerMessage("Saving");
    watched->Command_save_cfg->click();
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(read(target), fileBytes(KnownLines));
    EXPECT_TRUE(waitUntilUnloaded());
}

TEST_F(ConfigFileTest, RecallBringsEveryRegisterBack) {
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    write(source, fileBytes(KnownLines));
    // Every listed register is preset to 7, so any other value afterwards must come from the
    // recall. The key is the text before the second space: in "R 22 15", find(' ', 2) stops after
    // "22", giving "R 22".
    for (const std::string& line : KnownLines) meter.setValue(line.substr(0, line.find(' ', 2)), "7");
    ScriptedPrompts prompts;
    prompts.answerFile(source).answerMessage("Recall configuration from " + source +
                                             " ?  **Current configuration data will be overwritten**");
    window->Command_recall_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(prompts.seen().at(1).title, "KD7M_View");
    for (const std::string& line : KnownLines) {
        const auto second = line.find(' ', 2);
        EXPECT_EQ(meter.value(line.substr(0, second)), line.substr(second + 1));
    }
    // A single folded write per line means every read-back matched on the first try.
    EXPECT_EQ(foldedWrites(), writesOf(KnownLines)) << "each line once: every read-back matched";
    EXPECT_TRUE(window->lbl_wait_msg->isHidden());
    // After the recall, the wait label is hidden and has its default text back.
    EXPECT_EQ(window->lbl_wait_msg->text(), "Please Wait...");
    EXPECT_TRUE(window->lblParmProgress->isHidden());
    EXPECT_TRUE(window->Timer_page_update.isActive());
    EXPECT_TRUE(SettingsStore::get("Configuration", "Filename", "").isEmpty())
        << "a recall never stores the name";
}

// A click on Recall or Save during a recall starts nothing: no second file
// dialog, no line written twice.
TEST_F(ConfigFileTest, ClicksOnRecallOrSaveDuringARecallAreIgnored) {
    // A three-line file keeps the recall short. The clicker fires after four requests, using real
    // mouse clicks so the buttons' own click handling is exercised.
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    const std::vector<std::string> lines(KnownLines.begin(), KnownLines.begin() + 3);
    write(source, fileBytes(lines));
    QPointer<form_unit_select1> watched = window;
    QTimer clicker;
    clicker.setInterval(1);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (meter.requests().size() < 4 || !watched) return;
        clicker.stop();
        QTest::mouseClick(watched->Command_recall_cfg, Qt::LeftButton);
        QTest::mouseClick(watched->Command_save_cfg, Qt::LeftButton);
    });
    clicker.start();
    ScriptedPrompts prompts;
    prompts.answerFile(source).answerMessage("Recall configuration from ");
    watched->Command_recall_cfg->click();
    ASSERT_FALSE(watched.isNull());
    // A stopped clicker shows its clicks happened before the recall returned.
    EXPECT_FALSE(clicker.isActive()) << "the clicks came during the recall";
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_EQ(foldedWrites(), writesOf(lines));
}

// Each file puts a tampered line between "R 22 15" and "R 26 3.5". Only "S 22 15" may be written:
// the bad line stops the recall before it, or anything after it, reaches the meter. Register 57 is
// reset to 0 and checked afterwards, so a write smuggled inside the line would show.
TEST_F(ConfigFileTest, ATamperedLineStopsTheRecallBeforeAnythingOfItIsWritten) {
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    for (const char* tampered : {"S 57 2", "R 57 2", "R 23 X", "R 022 15", " R 25 1", "", "R 25", "R 25 ",
                                 "R 25 1\tS 57 2", "R 25 1\rS 57 2", "R 25 12345678901234567890123456789"}) {
        write(source, "R 22 15\r\n" + QByteArray(tampered) + "\r\nR 26 3.5\r\n");
        meter.setValue("R 57", "0");
        meter.clearRequests();
        ScriptedPrompts prompts;
        prompts.answerFile(source).answerMessage("Recall").answerMessage(
            "Error detected while reading the file");
        window->Command_recall_cfg->click();
        EXPECT_TRUE(prompts.allAnswered()) << tampered;
        EXPECT_EQ(foldedWrites(), std::vector<std::string>{"S 22 15\r"}) << tampered;
        EXPECT_EQ(meter.value("R 57"), "0") << tampered;
        EXPECT_TRUE(window->lbl_wait_msg->isHidden()) << tampered;
        window->Timer_page_update.stop();
    }
}

// Register 104's file value -40 reads back as -40.3, which is within 1 %, so it is written once.
// Register 102's file value 0 reads back as 0.001 and ignores writes, so it is never exactly 0. It
// is written three times, then reported with both lines. Ok lets the recall go on to register 26;
// Cancel ends it there.
TEST_F(ConfigFileTest, AValueTheMeterDoesNotTakeIsTriedThreeTimesThenReported) {
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    write(source, "R 104 -40\r\nR 102 0\r\nR 26 3.5\r\n");
    meter.setValue("R 104", "-40.3");  // within 1 %
    meter.setValue("R 102", "0.001");  // not exactly 0
    meter.setWriteIgnored("R 104");
    meter.setWriteIgnored("R 102");
    for (auto answer : {Prompts::Answer::Ok, Prompts::Answer::Cancel}) {
        meter.clearRequests();
        ScriptedPrompts prompts;
        prompts.answerFile(source).answerMessage("Recall").answerMessage(
            "Error in setting data into KD7M.\r\nFile=R 102 0     KD7M=R 102 0.001", answer);
        window->Command_recall_cfg->click();
        EXPECT_TRUE(prompts.allAnswered());
        std::vector<std::string> expected{"S 104 -40\r", "S 102 0\r", "S 102 0\r", "S 102 0\r"};
        if (answer == Prompts::Answer::Ok) expected.push_back("S 26 3.5\r");
        EXPECT_EQ(foldedWrites(), expected);
        window->Timer_page_update.stop();
    }
}

// An empty file writes nothing, yet the unit selector is read again from the meter: register 22
// preset to 3 shows as "NM3/MIN".
TEST_F(ConfigFileTest, AnEmptyFileStillRereadsTheUnitsAndTheScreen) {
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    write(source, "");
    meter.setValue("R 22", "3");
    ScriptedPrompts prompts;
    prompts.answerFile(source).answerMessage("Recall");
    window->Command_recall_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(window->Combo_flo_unit->currentText(), "NM3/MIN");
}

// Refused without sending anything: a missing file, a named pipe, a device, a directory and a file
// one byte over MaxFileBytes. Each message names the file.
TEST_F(ConfigFileTest, ARecallOfAnythingButAConfigurationFileSaysWhyByNameAndSendsNothing) {
    ASSERT_TRUE(open());
    const QString fifo = path("fifo.txt");
    // The named pipe has no writer. The recall must refuse it as not a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.txt"));
    // Lines of the saved shape, one byte more than a configuration file may hold.
    const QByteArray line = "R 22 15\r\n";
    // Repeating the 9-byte line MaxFileBytes / 9 + 1 times always gives at least MaxFileBytes + 1
    // bytes, and truncating leaves exactly one byte too many.
    QByteArray large = line.repeated(ConfigFile::MaxFileBytes / line.size() + 1);
    large.truncate(ConfigFile::MaxFileBytes + 1);
    write(path("large.txt"), large);
    const std::pair<QString, QString> refused[] = {
        {path("none.txt"), "File Not Found"},
        {fifo, "The file " + fifo + " cannot be read: it is not a regular file."},
        {"/dev/zero", "The file /dev/zero cannot be read: it is not a regular file."},
        {path("folder.txt"), "The file " + path("folder.txt") + " cannot be read: it is not a regular file."},
        {path("large.txt"),
         "The file " + path("large.txt") +
             " cannot be read: it is larger than 1 MB, more than a configuration file holds."},
    };
    for (const auto& [file, message] : refused) {
        ScriptedPrompts prompts;
        prompts.answerFile(file).answerMessage("Recall").answerMessage(message);
        window->Command_recall_cfg->click();
        EXPECT_TRUE(prompts.allAnswered()) << file.toStdString();
        EXPECT_TRUE(sent().empty()) << file.toStdString();
    }
    // A file of just the bound is read: its first line, not of the saved shape, stops the recall.
    large.truncate(ConfigFile::MaxFileBytes);
    large[0] = 'X';
    write(path("large.txt"), large);
    ScriptedPrompts prompts;
    prompts.answerFile(path("large.txt"))
        .answerMessage("Recall")
        .answerMessage("Error detected while reading the file");
    window->Command_recall_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(writes().empty());
}

// The closer closes the window at the meter's first request. Both lines must still be written, and
// the window unloads only once the recall returns.
TEST_F(ConfigFileTest, TheCloseBoxDuringARecallUnloadsTheWindowOnceTheRecallEnds) {
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    write(source, "R 22 15\r\nR 25 300.0\r\n");
    QPointer<form_unit_select1> watched = window;
    QTimer closer;
    closer.setInterval(1);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (meter.requests().empty() || !watched) return;
        closer.stop();
        watched->close();
    });
    closer.start();
    ScriptedPrompts prompts;
    prompts.answerFile(source).answerMessage("Recall");
    watched->Command_recall_cfg->click();
    ASSERT_FALSE(watched.isNull());
    EXPECT_EQ(foldedWrites(), (std::vector<std::string>{"S 22 15\r", "S 25 300.0\r"}));
    EXPECT_TRUE(waitUntilUnloaded());
}

TEST_F(ConfigFileTest, AMeterUnpluggedDuringARecallIsReportedAndTheRecallCanBeStopped) {
    QTemporaryDir linkFolder;
    const std::string link = linkFolder.filePath("meter").toStdString();
    // The link is set before open() so the window's port is opened through the fixed name.
    ASSERT_TRUE(meter.setLinkPath(link));
    settings.mapPort(1, QString::fromStdString(link));
    ASSERT_TRUE(open());
    const QString source = path("config.txt");
    write(source, fileBytes({KnownLines.begin(), KnownLines.begin() + 5}));
    QTimer unplugAtTheFirstWrite;
    unplugAtTheFirstWrite.setInterval(1);
    // Unplugs the meter as soon as it has seen any request, so the recall's first write gets no
    // answer.
    QObject::connect(&unplugAtTheFirstWrite, &QTimer::timeout, [&] {
        if (meter.requests().empty()) return;
        unplugAtTheFirstWrite.stop();
        meter.unplug();
    });
    unplugAtTheFirstWrite.start();
    ScriptedPrompts prompts;
    // Cancel on the error ends the recall. The wait label is then hidden and the page timer
    // restarted.
    prompts.answerFile(source).answerMessage("Recall").answerMessage("Error in setting data into KD7M.",
                                                                     Prompts::Answer::Cancel);
    window->Command_recall_cfg->click();
    EXPECT_TRUE(prompts.allAnswered());
    EXPECT_TRUE(window->lbl_wait_msg->isHidden());
    EXPECT_TRUE(window->Timer_page_update.isActive());
}
