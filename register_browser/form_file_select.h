#pragma once

#include <QComboBox>
#include <QFileSystemModel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>

// A file chooser of drive, folder and file lists that feed a file-name box.
// OK hides the form and leaves the chosen name in the box; Cancel empties the
// box and hides the form. The box keeps its text while the form is hidden.
class Form_file_select : public QWidget {
    Q_OBJECT
  public:
    explicit Form_file_select(QWidget* parent = nullptr);

    // The file-name box's text before anything was chosen.
    static QString DefaultFileName();

    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click(const QString& fileName);
    void Command_OK_Click();
    void Command_cancel_Click();

    // The folder list's current folder, and the folder the file list shows.
    QString dirPath() const { return dirPath_; }
    QString filePath() const { return filePath_; }
    void setDirPath(const QString& folder);

    QComboBox* Combo1 = nullptr;
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QListView* File1 = nullptr;
    QPushButton* Command_cancel = nullptr;
    QPushButton* Command_OK = nullptr;

  private:
    QFileSystemModel folders_;
    QFileSystemModel files_;
    QString dirPath_;
    QString filePath_;
};
