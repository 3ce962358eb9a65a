/*
 * Checks the two spare dialogs. The error code list's text is sixteen "code = text" lines, each
 * ending in CR LF. The file chooser's folder list follows the folder of the name typed in its
 * combo box. Its OK and Cancel write either the chosen path or empty text back into that box. The
 * chooser fixture creates a temporary folder holding two empty files, one of them without a dot in
 * its name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "register_browser/form_error_list.h"
#include "register_browser/form_file_select.h"

namespace {

TEST(ErrorCodeList, TheMetersTextsLineByLine) {
    const QString text = Form_error_list::ErrorCodeListText();
    EXPECT_TRUE(text.startsWith("12 = Power up initialization\r\n13 = Flow rate above high limit\r\n"));
    EXPECT_TRUE(text.contains("\r\n15 = Temperature above  high limit\r\n"));
    EXPECT_TRUE(text.contains("\r\n25 = Simulatio mode\r\n26 = Frequency output over range\r\n32 = "));
    EXPECT_TRUE(text.endsWith("36 = CRC error\r\n37 = Invalid Total\r\n"));
    // Sixteen CR LF pairs and sixteen line feeds in all mean every line feed is preceded by a
    // carriage return.
    EXPECT_EQ(text.count("\r\n"), 16);
    EXPECT_EQ(text.count("\n"), 16);
}

TEST(ErrorCodeList, ShowsTheListAndHidesOnExitKeepingIt) {
    Form_error_list form;
    EXPECT_TRUE(form.windowTitle().startsWith("Meradyn Q31x/Q32x "));
    EXPECT_TRUE(form.windowTitle().endsWith(" Error code list"));
    form.show();
    form.Command_exit->click();
    EXPECT_FALSE(form.isVisible());
    // Exit only hides the form, so the box still holds the list, compared here without its
    // carriage returns.
    EXPECT_EQ(form.Text_error_list->toPlainText(),
              QString(Form_error_list::ErrorCodeListText()).remove('\r'));
}

class FileChooserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"config.txt", "no_dot"}) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QTemporaryDir folder;
    Form_file_select form;
};

TEST_F(FileChooserTest, LoadOpensTheFolderOfTheNameInTheBox) {
    // Only the folder part of the typed name is used; the file itself need not exist.
    form.Combo1->setEditText(folder.path() + "/whatever.txt");
    form.Form_Load();
    EXPECT_EQ(form.dirPath(), folder.path());
    EXPECT_EQ(form.filePath(), folder.path());
}

TEST_F(FileChooserTest, ANameWithoutAFolderOrWithAMissingOneLeavesTheFolderList) {
    const QString before = form.dirPath();
    // A bare name has no folder part, and a missing folder cannot be opened; either one leaves the
    // folder list unchanged.
    for (const QString& text : {QString("plainname"), folder.path() + "/missing/x.txt"}) {
        form.Combo1->setEditText(text);
        form.Form_Load();
        EXPECT_EQ(form.dirPath(), before) << text.toStdString();
    }
}

TEST_F(FileChooserTest, ListsEveryFileAlsoWithoutADot) {
    form.setDirPath(folder.path());
    QAbstractItemModel* model = form.File1->model();
    const QModelIndex root = form.File1->rootIndex();
    // The file model fills in the background, so the row count is polled for up to five seconds;
    // two rows means the file without a dot is listed as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 5000));
}

TEST_F(FileChooserTest, OkKeepsTheClickedFileAndCancelEmptiesTheBox) {
    form.setDirPath(folder.path());
    form.show();
    // OK writes the folder and the clicked name, joined by a slash, into the box. Cancel empties
    // the box even after a file was clicked.
    form.File1_Click("config.txt");
    form.Command_OK->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Combo1->currentText(), folder.path() + "/config.txt");

    form.show();
    form.File1_Click("no_dot");
    form.Command_cancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Combo1->currentText(), "");
}

TEST(FileChooserDefault, StartsAtTheProgramFolderUnderHome) {
    Form_file_select form;
    // The default text is a folder under the home directory with a trailing slash and no file
    // name.
    EXPECT_EQ(form.Combo1->currentText(), QDir::homePath() + "/Tamrik/Q31x_Q32x/");
    EXPECT_EQ(form.windowTitle(), "Enter or select filename");
}

}  // namespace
