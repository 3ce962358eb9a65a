/*
 * Tests ShippedDefaults, which reads entries from a defaults file in a folder that setFolder can
 * redirect. The fixture writes one Access entry into a temporary folder. TearDown sets the folder
 * back to empty, and the last test shows that empty means the program's own directory. get returns
 * the user's stored setting when there is one and the file's entry otherwise. value keeps
 * returning the file's entry even after a setting is stored.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/settings_store.h"
#include "platform/shipped_defaults.h"
#include "tests/support/temp_settings.h"

namespace {

void writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class ShippedDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        writeFile(folder.filePath(ShippedDefaults::FileName), "[Access]\nServiceAccessCode=1111\n");
        ShippedDefaults::setFolder(folder.path());
    }
    void TearDown() override { ShippedDefaults::setFolder({}); }

    TempSettings settings;
    QTemporaryDir folder;
};

}  // namespace

TEST_F(ShippedDefaultsTest, TheUsersSettingTakesPrecedenceOverTheShippedValue) {
    EXPECT_EQ(ShippedDefaults::get("Access", "ServiceAccessCode"), "1111");
    SettingsStore::set("Access", "ServiceAccessCode", "2222");
    EXPECT_EQ(ShippedDefaults::get("Access", "ServiceAccessCode"), "2222");
    EXPECT_EQ(ShippedDefaults::value("Access", "ServiceAccessCode"), "1111");
}

TEST_F(ShippedDefaultsTest, AMissingKeyOrFileGivesEmptyText) {
    EXPECT_EQ(ShippedDefaults::get("Access", "NoSuchKey"), "");
    // A folder without the defaults file gives empty text, not the value from the folder used
    // before.
    ShippedDefaults::setFolder(folder.filePath("nowhere"));
    EXPECT_EQ(ShippedDefaults::get("Access", "ServiceAccessCode"), "");
}

TEST(ShippedDefaultsFile, LiesBesideTheProgramWithEveryAccessSetting) {
    // An empty folder selects the default location, which the next line expects to be the
    // program's directory.
    ShippedDefaults::setFolder({});
    EXPECT_EQ(QFileInfo(ShippedDefaults::filePath()).absolutePath(), QCoreApplication::applicationDirPath());
    ASSERT_TRUE(QFileInfo::exists(ShippedDefaults::filePath()));
    for (const char* key : {"ServiceAccessCode", "ReportAccessCode", "KFactorUnlockCode", "LevelOneCode",
                            "WorksheetPassword"}) {
        EXPECT_FALSE(ShippedDefaults::value("Access", key).isEmpty()) << key;
    }
}
