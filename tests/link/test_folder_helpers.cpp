/*
 * Checks the folder helpers that prepare an output location. Timer_wait::CreateFolderPath builds a
 * folder path and returns a result code. Timer_wait::CheckFolderWritable may ask to create a
 * missing folder and probes it with a test file. Globals::CanWriteToFolder answers the same
 * question without any prompt. Each test works in a fresh QTemporaryDir, and ScriptedPrompts
 * records every box shown and answers it from the texts the test registers. After every probe the
 * folder must hold exactly what it held before.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/folder_helpers.h"
#include "tests/support/scripted_prompts.h"

namespace {

using Prompts::Answer;

class FolderHelpersTest : public ::testing::Test {
  protected:
    // The temporary folder must exist before any helper builds paths under it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void makeFile(const QString& relative, const QByteArray& content = "mine") const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList entries(const QString& relative) const {
        // Hidden and system entries are listed too, so a leftover probe file cannot escape notice.
        return QDir(path(relative))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QByteArray contentOf(const QString& relative) const {
        QFile file(path(relative));
        // A file that cannot be opened reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(FolderHelpersTest, CreateFolderPathGivesItsResultCodes) {
    makeFolder("existing");
    makeFolder("a");
    makeFile("plain");
    // A symbolic link that points at itself, so no path through it can be resolved.
    ASSERT_TRUE(QFile::link(path("loop"), path("loop")));
    // A single 300-character name, longer than common file systems allow for one path component.
    const QString tooLong = QString(300, u'n');
    struct Case {
        QString path;
        int code;
    } cases[] = {
        {path("existing"), Timer_wait::FolderReady},
        {path("existing/"), Timer_wait::FolderReady},
        {"/", Timer_wait::FolderReady},
        {"logs/new", Timer_wait::FolderPathRelative},
        {"", Timer_wait::FolderPathRelative},
        {path("data/report.xls"), Timer_wait::FolderPathIsFileName},
        {path("plain/sub"), Timer_wait::FolderCreateFailed},  // a file stands where a folder should
        {path("a/" + tooLong + "/b"), Timer_wait::FolderListFailed},
        {path("loop/sub"), Timer_wait::FolderListFailed},
    };
    // Trailing slashes and the root count as ready. Relative and empty paths are refused before
    // anything is made, and so is a last component that looks like a file name.
    for (const Case& c : cases)
        EXPECT_EQ(Timer_wait::CreateFolderPath(c.path), c.code) << c.path.toStdString();
    // None of the failures left a folder behind.
    EXPECT_EQ(entries(""), (QStringList{"a", "existing", "loop", "plain"}));
    // The existing folder "a" got no partial subfolder from the over-long path.
    EXPECT_TRUE(entries("a").isEmpty());
}

TEST_F(FolderHelpersTest, CreateFolderPathMakesEveryMissingFolder) {
    makeFolder("a");
    // The missing folders b and c are made in turn, and the trailing slash is accepted.
    EXPECT_EQ(Timer_wait::CreateFolderPath(path("a/b/c/")), Timer_wait::FolderReady);
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    // The doubled slash is taken as one separator.
    EXPECT_EQ(Timer_wait::CreateFolderPath(path("x//y")), Timer_wait::FolderReady);
    EXPECT_TRUE(QFileInfo(path("x/y")).isDir());
}

TEST_F(FolderHelpersTest, WritableFolderPassesSilentlyAndKeepsNoProbe) {
    makeFolder("out");
    ScriptedPrompts prompts;  // no prompt may come
    // The path names a file, and its folder is the one checked.
    EXPECT_TRUE(Timer_wait::CheckFolderWritable(path("out/result.txt")));
    // The probe file is deleted once it has been written.
    EXPECT_TRUE(entries("out").isEmpty());
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(FolderHelpersTest, ProbesNeverTouchAFileThatWasThere) {
    makeFolder("out");
    makeFile("out/junk.txt", "junk of mine");
    makeFile("out/DummyFile.txt", "dummy of mine");
    ScriptedPrompts prompts;
    // Files already present must keep their names and contents after both helpers have probed the
    // folder.
    EXPECT_TRUE(Timer_wait::CheckFolderWritable(path("out/result.txt")));
    EXPECT_TRUE(Globals::CanWriteToFolder(path("out/result.xlsx")));
    EXPECT_EQ(entries("out"), (QStringList{"DummyFile.txt", "junk.txt"}));
    EXPECT_EQ(contentOf("out/junk.txt"), "junk of mine");
    EXPECT_EQ(contentOf("out/DummyFile.txt"), "dummy of mine");
}

TEST_F(FolderHelpersTest, MissingFolderAnsweredNoIsNotCreated) {
    ScriptedPrompts prompts;
    prompts.answerMessage("Directory Does Dot Exist, Create a new one?", Answer::No);
    // Answering No makes the helper return false without creating anything; the box offers Yes and
    // No.
    EXPECT_FALSE(Timer_wait::CheckFolderWritable(path("new/result.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("new")));
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].buttons, Prompts::Buttons::YesNo);
}

TEST_F(FolderHelpersTest, MissingFolderAnsweredYesIsCreatedAndProbed) {
    ScriptedPrompts prompts;
    prompts.answerMessage("Directory Does Dot Exist, Create a new one?", Answer::Yes);
    // Yes creates every missing level, new and deeper, then probes it as an existing folder and
    // leaves it empty.
    EXPECT_TRUE(Timer_wait::CheckFolderWritable(path("new/deeper/result.txt")));
    EXPECT_TRUE(QFileInfo(path("new/deeper")).isDir());
    EXPECT_TRUE(entries("new/deeper").isEmpty());
}

TEST_F(FolderHelpersTest, FolderThatCannotBeCreatedShowsItsCode) {
    makeFile("plain");
    ScriptedPrompts prompts;
    // After Yes, creation fails because plain is a file, and the failure message is the last box
    // shown.
    prompts.answerMessage("Directory Does Dot Exist", Answer::Yes)
        .answerMessage("Error in Creating Folder, Err =0003");
    EXPECT_FALSE(Timer_wait::CheckFolderWritable(path("plain/sub/result.txt")));
    EXPECT_EQ(prompts.seen().back().text, "Error in Creating Folder, Err =0003");
}

TEST_F(FolderHelpersTest, FolderThatTakesNoFileIsReported) {
    ScriptedPrompts prompts;
    prompts.answerMessage("Error Creating Test File in Folder:/proc/.");
    // /proc exists but takes no new file, so the probe's write fails.
    EXPECT_FALSE(Timer_wait::CheckFolderWritable("/proc/result.txt"));
    ASSERT_EQ(prompts.seen().size(), 1u);
    const auto& shown = prompts.seen()[0];
    // The message ends with the hint to change the name or folder, in a critical box titled Error.
    EXPECT_EQ(shown.text, "Error Creating Test File in Folder:/proc/.\r Please Change Filename or Folder.");
    EXPECT_EQ(shown.title, "Error");
    EXPECT_EQ(shown.icon, Prompts::Icon::Critical);
}

TEST_F(FolderHelpersTest, CanWriteToFolderAnswersWithoutAWord) {
    makeFolder("out");
    ScriptedPrompts prompts;
    EXPECT_TRUE(Globals::CanWriteToFolder(path("out/log.xlsx")));
    EXPECT_TRUE(entries("out").isEmpty());
    // Unlike CheckFolderWritable, a missing folder gives false at once with no offer to create it.
    EXPECT_FALSE(Globals::CanWriteToFolder(path("missing/log.xlsx")));
    EXPECT_FALSE(Globals::CanWriteToFolder("/proc/log.xlsx"));
    EXPECT_TRUE(prompts.seen().empty());
}

}  // namespace
