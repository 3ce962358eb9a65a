/*
 * A dialog for entering or choosing a file name, which is kept in the editable combo. Picking a
 * drive or a folder goes through setDirPath, which records the folder, selects it in the tree and
 * lets Dir1_Change point the file list at it. Clicking a file writes that folder plus the file's
 * name into the combo. OK hides the dialog and keeps the text, while Cancel empties it first.
 */
#include "register_browser/form_file_select.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStorageInfo>

#include "platform/twips.h"

namespace {

void centreOnScreen(QWidget* form) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - form->rect().center());
}

}  // namespace

Form_file_select::Form_file_select(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle("Enter or select filename");
    Twips::fixSize(this, 8910, 5685);

    Combo1 = new QComboBox(this);
    Combo1->setEditable(true);
    Combo1->setEditText(DefaultFileName());
    Twips::place(Combo1, 480, 120, 8175, 315);

    Drive1 = new QComboBox(this);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) Drive1->addItem(volume.rootPath());
    // The root path is added when no mounted volume reports it, so the lookup below always finds a
    // row. The drive signal is connected later, so this selection does not move the folder.
    if (Drive1->findText(QDir::rootPath()) < 0) Drive1->insertItem(0, QDir::rootPath());
    Drive1->setCurrentIndex(Drive1->findText(QDir::rootPath()));
    Twips::place(Drive1, 480, 600, 8295, 315);

    folders_.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_.setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(this);
    Dir1->setModel(&folders_);
    Dir1->setHeaderHidden(true);
    // Only the name column stays in the folder tree.
    for (int column = 1; column < folders_.columnCount(); ++column) Dir1->hideColumn(column);
    Twips::place(Dir1, 480, 1080, 3495, 3690);

    // Every file, also those without a dot in their name.
    files_.setFilter(QDir::Files);
    files_.setNameFilters({"*"});
    files_.setNameFilterDisables(false);
    File1 = new QListView(this);
    File1->setModel(&files_);
    Twips::place(File1, 4800, 960, 3855, 3795);

    Command_cancel = new QPushButton("Cancel", this);
    Twips::place(Command_cancel, 6840, 5160, 735, 375);
    Command_OK = new QPushButton("OK", this);
    Twips::place(Command_OK, 7920, 5160, 735, 375);

    connect(Drive1, &QComboBox::currentIndexChanged, this, &Form_file_select::Drive1_Change);
    connect(Dir1, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { setDirPath(folders_.filePath(index)); });
    connect(File1, &QListView::clicked, this,
            [this](const QModelIndex& index) { File1_Click(files_.fileName(index)); });
    connect(Command_OK, &QPushButton::clicked, this, &Form_file_select::Command_OK_Click);
    connect(Command_cancel, &QPushButton::clicked, this, &Form_file_select::Command_cancel_Click);

    setDirPath(QDir::currentPath());
    centreOnScreen(this);
    Form_Load();
}

QString Form_file_select::DefaultFileName() { return QDir::homePath() + "/Tamrik/Q31x_Q32x/"; }

void Form_file_select::Form_Load() {
    const QString text = Combo1->currentText();
    const int slash = text.lastIndexOf('/');
    // A text without a slash leaves the folder unchanged. The default name ends in a slash, so its
    // folder is the whole text minus that slash.
    if (slash < 0) return;
    // A folder that does not exist leaves the list where it was.
    const QString folder = slash == 0 ? QStringLiteral("/") : text.left(slash);
    if (QFileInfo(folder).isDir()) setDirPath(folder);
}

void Form_file_select::setDirPath(const QString& folder) {
    // Choosing the folder already shown does nothing, not even a refresh of the file list.
    if (folder == dirPath_) return;
    dirPath_ = folder;
    const QModelIndex index = folders_.index(folder);
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index);
    Dir1_Change();
}

void Form_file_select::Drive1_Change() {
    const QString root = Drive1->currentText();
    // A drive that is missing or unreadable is ignored, though the combo keeps showing it.
    if (!QFileInfo(root).isDir() || !QFileInfo(root).isReadable()) return;
    setDirPath(root);
}

void Form_file_select::Dir1_Change() {
    filePath_ = dirPath_;
    // setRootPath returns the folder's index, which becomes the list's root so that only that
    // folder's files are shown.
    File1->setRootIndex(files_.setRootPath(filePath_));
}

void Form_file_select::File1_Click(const QString& fileName) {
    // Avoids a doubled slash at a root: "/" and "a.txt" give "/a.txt", while "/data" and "a.txt"
    // give "/data/a.txt".
    const QString separator = filePath_.endsWith('/') ? QString() : QStringLiteral("/");
    Combo1->setEditText(filePath_ + separator + fileName);
}

void Form_file_select::Command_OK_Click() { hide(); }

void Form_file_select::Command_cancel_Click() {
    Combo1->setEditText(QString());
    hide();
}
