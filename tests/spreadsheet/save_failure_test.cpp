/*
 * Tests how saving behaves when it fails. The fixture saves a workbook holding one value to
 * test1.xlsx, keeps the file's bytes, then adds rows 11 to 1999 without saving, so any later
 * successful save changes the file. XlsxWriter's fault hook, which receives the temporary file's
 * path during a write, stands in for a full disk and for a save requested while another is still
 * being written. The other tests cover a missing folder, a read-only file, file modes taken from
 * the umask, and a workbook that has no file name yet.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <atomic>

#include "platform/spreadsheet/application.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/worksheet.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "spreadsheet_test_support.h"

using namespace Spreadsheet;

namespace {

class SaveFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = dir_.filePath(QStringLiteral("test1.xlsx"));
        book_ = app_.workbooks().add().value();
        ASSERT_TRUE(book_->activeSheet()->cells(10, 2).setValue(1.0).ok());
        ASSERT_TRUE(book_->saveAs(path_).ok());
        saved_ = SpreadsheetTest::fileBytes(path_);
        ASSERT_FALSE(saved_.isEmpty());
        // Row 1999 is the last one written, and it is read back once a save succeeds.
        for (int row = 11; row < 2000; ++row)
            ASSERT_TRUE(book_->activeSheet()->cells(row, 2).setValue(row).ok());
    }
    // The hook is cleared after each test, so it never carries over to the next one.
    void TearDown() override { XlsxWriter::setFaultHookForTesting({}); }

    // Hidden files are listed too, so a leftover temporary file with a leading dot would show up
    // in the checks.
    QStringList filesInFolder() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
    QString path_;
    Application app_;
    WorkbookPtr book_;
    QByteArray saved_;
};

TEST_F(SaveFailure, AWriteErrorLeavesThePreviousFileWhole) {
    // The hook spoils the new file half way, as a full disk would, and fails.
    XlsxWriter::setFaultHookForTesting([](const QString& temporaryPath) {
        QFile file(temporaryPath);
        if (file.open(QIODevice::ReadWrite)) file.resize(file.size() / 2);
        return Status::failure(QStringLiteral("No space left on device"));
    });
    const Status saved = book_->save();
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(QStringLiteral("No space left on device")))
        << saved.error().toStdString();
    // The error must give both the hook's message and the workbook's path. Afterwards the old file
    // must be byte for byte unchanged, and no temporary file may be left beside it.
    EXPECT_TRUE(saved.error().contains(path_));
    EXPECT_EQ(SpreadsheetTest::fileBytes(path_), saved_);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("test1.xlsx")});

    // Once the fault is gone the next save goes through.
    XlsxWriter::setFaultHookForTesting({});
    ASSERT_TRUE(book_->save().ok());
    EXPECT_NE(SpreadsheetTest::fileBytes(path_), saved_);
    Application reader;
    const Result<WorkbookPtr> reread = reader.workbooks().open(path_);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ((*reread)->activeSheet()->value(1999, 2), Value(1999.0));
}

TEST_F(SaveFailure, AFolderThatIsNotThereIsAnErrorAndNameStays) {
    const QString elsewhere = dir_.filePath(QStringLiteral("missing/test1.xlsx"));
    const Status saved = book_->saveAs(elsewhere);
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().contains(elsewhere));
    EXPECT_FALSE(QFile::exists(elsewhere));
    // A failed saveAs must keep the workbook's full name as the absolute path it had before.
    EXPECT_EQ(book_->fullName(), QFileInfo(path_).absoluteFilePath());
    EXPECT_EQ(SpreadsheetTest::fileBytes(path_), saved_);
}

TEST_F(SaveFailure, AReadOnlyFileIsRefusedAndKeptEverySaveUntilItMayBeWritten) {
    const QFile::Permissions writable = QFile::permissions(path_);
    // The file becomes read-only for owner, group and others. Permissions are restored later, so
    // later saves can reach the file again.
    ASSERT_TRUE(QFile::setPermissions(path_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Status saved = book_->save();
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().contains(path_)) << saved.error().toStdString();
        EXPECT_TRUE(saved.error().contains(QStringLiteral("read-only"))) << saved.error().toStdString();
        EXPECT_EQ(SpreadsheetTest::fileBytes(path_), saved_);
    }
    // Saving it under its name anew is refused the same way.
    EXPECT_FALSE(book_->saveAs(path_).ok());
    EXPECT_EQ(SpreadsheetTest::fileBytes(path_), saved_);
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("test1.xlsx")});

    ASSERT_TRUE(QFile::setPermissions(path_, writable));
    ASSERT_TRUE(book_->save().ok());
    EXPECT_NE(SpreadsheetTest::fileBytes(path_), saved_);
}

TEST_F(SaveFailure, ASaveAskedForWhileAnotherIsWrittenComesAfterIt) {
    // While the first save's file is being written, a handler (Stop, or the
    // next save timer) writes a row and saves again; the newer copy must be
    // the one that stays.
    std::atomic<int> calls = 0;
    // Each hook call after the first releases one permit, so the first call's tryAcquire succeeds
    // only if a second save reaches the hook while the first is still writing.
    QSemaphore secondStarted;
    bool overlapped = false;
    Status second = Status::failure(QStringLiteral("not run"));
    XlsxWriter::setFaultHookForTesting([&](const QString&) {
        // calls is atomic, so the count holds whichever thread runs the hook.
        if (++calls == 1) {
            // The queued handler writes row 5000 and saves. It runs only once the application's
            // event loop gets to it.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    EXPECT_TRUE(book_->activeSheet()->cells(5000, 3).setValue(QStringLiteral("last")).ok());
                    second = book_->save();
                },
                Qt::QueuedConnection);
            // Bounded, so that a save that rightly waits lets this one go on.
            overlapped = secondStarted.tryAcquire(1, 2000);
        } else {
            secondStarted.release();
        }
        // A default Status lets the write go on.
        return Status();
    });
    ASSERT_TRUE(book_->save().ok());
    // No event processing happens after the first save returns, so the queued handler and its save
    // must already have run inside that call. Two hook calls with no overlap means the second
    // write began only after the first had finished.
    EXPECT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(overlapped);

    XlsxWriter::setFaultHookForTesting({});
    Application reader;
    const Result<WorkbookPtr> reread = reader.workbooks().open(path_);
    ASSERT_TRUE(reread.ok());
    // The copy that stays must hold the row written by the later save.
    EXPECT_EQ((*reread)->activeSheet()->value(5000, 3), Value(QStringLiteral("last")));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("test1.xlsx")});
}

// The process's file mode mask, restored when the test ends.
class Umask {
  public:
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }

  private:
    mode_t before_;
};

mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Only the permission and special bits are kept; the file type bits are dropped.
    return status.st_mode & 07777;
}

TEST_F(SaveFailure, ANewWorkbookTakesTheUmaskAndOneThatReplacesAFileItsMode) {
    // A new file's mode is 0666 with the mask's bits removed, for example 0666 & ~027 = 0640.
    const std::pair<mode_t, mode_t> masks[] = {{077, 0600}, {027, 0640}, {002, 0664}, {0, 0666}};
    for (const auto& [mask, mode] : masks) {
        SCOPED_TRACE(mask);
        Umask umask(mask);
        // The number is the mask in decimal, so mask 077 gives "new63.xlsx".
        const QString path = dir_.filePath(QStringLiteral("new%1.xlsx").arg(mask));
        ASSERT_TRUE(book_->saveAs(path).ok());
        EXPECT_EQ(modeOf(path), mode);
    }
    // This umask stays in force until the test ends. The file replaced here must keep its 0664
    // rather than take 0600 from the mask.
    Umask umask(077);
    ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0664), 0);
    ASSERT_TRUE(book_->saveAs(path_).ok());
    EXPECT_NE(SpreadsheetTest::fileBytes(path_), saved_);
    EXPECT_EQ(modeOf(path_), 0664);
}

TEST_F(SaveFailure, ANewWorkbookNeedsAFileNameFirst) {
    const WorkbookPtr fresh = app_.workbooks().add().value();
    // A workbook that has never been saved has no path, so save() must fail. saveAs onto a folder
    // must fail as well, and test1.xlsx must not be touched.
    EXPECT_FALSE(fresh->save().ok());
    EXPECT_FALSE(book_->saveAs(dir_.path()).ok());  // a folder, not a file
    EXPECT_EQ(SpreadsheetTest::fileBytes(path_), saved_);
}

}  // namespace
