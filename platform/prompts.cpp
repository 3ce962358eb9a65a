/*
 * Turns the program's prompts into Qt message boxes, input boxes and file dialogs, or hands them
 * to a responder a test installs. Each free function fills a Message, Input or FileDialog with the
 * program title in place of an empty title. It passes that to current(), which picks the installed
 * responder or the dialog one. Boxes are built as TitleWide, which widens them after each show and
 * resize until the title bar shows the title whole. The clicked button maps back to an Answer.
 */
#include "platform/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

#include "platform/prompt_boxes.h"

namespace Prompts {
namespace {

QString titleOrProgram(const QString& title) { return title.isEmpty() ? programTitle() : title; }

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::None:
            return QMessageBox::NoIcon;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

Answer answerOf(int button) {
    // exec gives the standard button clicked; any button but Yes, No, Cancel and Retry, Ok among
    // them, reads as Ok.
    switch (button) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Retry:
            return Answer::Retry;
        default:
            return Answer::Ok;
    }
}

// The system's dialogs take only names in folders that exist; Qt's own takes any.
QString anyFileName(QWidget* parent, const FileDialog& d) {
    // In AnyFile mode Qt's own dialog takes a name that need not exist, and AcceptOpen keeps it
    // from asking about replacing an existing file.
    QFileDialog dialog(parent, d.title, d.startPath, d.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Selecting the start path puts its name in the entry field.
    if (!d.startPath.isEmpty()) dialog.selectFile(d.startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

// A message box sizes itself to its text whenever it lays itself out, and an
// input box to its controls, both narrower than a window manager's title bar
// needs for their title: each is widened after every such resize.
template <class Box>
class TitleWide : public Box {
  public:
    using Box::Box;

  protected:
    void showEvent(QShowEvent* e) override {
        Box::showEvent(e);
        widenForTitle();
    }
    void resizeEvent(QResizeEvent* e) override {
        Box::resizeEvent(e);
        widenForTitle();
    }

  private:
    void widenForTitle() {
        const int needed = titleBarWidth(this, this->windowTitle());
        // Returning here once the width is met ends the cycle in which setMinimumWidth resizes the
        // box and so calls resizeEvent again.
        if (this->width() >= needed) return;
        // The maximum is raised first so it is never below the new minimum.
        this->setMaximumWidth(std::max(this->maximumWidth(), needed));
        this->setMinimumWidth(needed);
    }
};

class DialogResponder : public Responder {
  public:
    Answer message(const Message& m) override {
        // The box is parented to the active window and destroyed as soon as exec returns.
        return answerOf(messageBox(m, QApplication::activeWindow())->exec());
    }

    QString input(const Input& in) override {
        const std::unique_ptr<QInputDialog> box = inputBox(in, QApplication::activeWindow());
        // Cancel or a closed box gives empty text, the same as an empty answer.
        return box->exec() == QDialog::Accepted ? box->textValue() : QString();
    }

    QString file(const FileDialog& d) override {
        QWidget* parent = QApplication::activeWindow();
        if (d.kind == FileDialog::Kind::Save)
            return QFileDialog::getSaveFileName(parent, d.title, d.startPath, d.filter);
        if (d.kind == FileDialog::Kind::AnyName) return anyFileName(parent, d);
        return QFileDialog::getOpenFileName(parent, d.title, d.startPath, d.filter);
    }
};

Responder*& installed() {
    static Responder* responder = nullptr;
    return responder;
}

// The dialog responder is built on first use; an installed responder answers instead while it is
// set.
Responder& current() {
    static DialogResponder dialogs;
    return installed() ? *installed() : dialogs;
}

}  // namespace

int titleBarWidth(const QWidget* window, const QString& title) {
    // The window manager's title bar font is not known; Qt's font for title
    // bars stands for it.
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    const QStyle* style = window->style();
    const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    constexpr int IconAndButtons = 4;
    // The icon and each of the three buttons count as one title bar height, plus a frame on each
    // side. A 200-pixel title with a 20-pixel bar and 4-pixel frames needs 200 + 4 * 20 + 2 * 4 =
    // 288 pixels.
    return fm.horizontalAdvance(title) + IconAndButtons * bar + 2 * frame;
}

std::unique_ptr<QMessageBox> messageBox(const Message& m, QWidget* parent) {
    // Texts break their lines with a carriage return, which a box shows as nothing.
    QString text = m.text;
    // Pairs go first, so "a\r\nb" becomes "a\nb" with one break, not two; a lone carriage return
    // then becomes a newline.
    text.replace("\r\n", "\n").replace('\r', '\n');
    return std::make_unique<TitleWide<QMessageBox>>(boxIcon(m.icon), titleOrProgram(m.title), text,
                                                    standardButtons(m.buttons), parent);
}

std::unique_ptr<QInputDialog> inputBox(const Input& in, QWidget* parent) {
    auto box = std::make_unique<TitleWide<QInputDialog>>(parent);
    box->setWindowTitle(titleOrProgram(in.title));
    box->setLabelText(in.prompt);
    box->setTextEchoMode(in.masked ? QLineEdit::Password : QLineEdit::Normal);
    box->setTextValue(in.defaultText);
    return box;
}

QString programTitle() { return QStringLiteral("Meradyn Q31x/Q32x"); }

Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) {
    // The title is resolved before the responder is called, so an installed responder sees the
    // program title, never empty text.
    return current().message({text, buttons, icon, titleOrProgram(title)});
}

QString input(const QString& prompt, const QString& title, const QString& defaultText) {
    return current().input({prompt, titleOrProgram(title), defaultText, false});
}

QString maskedInput(const QString& prompt, const QString& title) {
    // A masked input never offers default text.
    return current().input({prompt, titleOrProgram(title), {}, true});
}

QString openFile(const QString& title, const QString& startPath, const QString& filter) {
    return current().file({FileDialog::Kind::Open, title, startPath, filter});
}

QString saveFile(const QString& title, const QString& startPath, const QString& filter) {
    return current().file({FileDialog::Kind::Save, title, startPath, filter});
}

QString chooseFileName(const QString& title, const QString& startPath, const QString& filter) {
    return current().file({FileDialog::Kind::AnyName, title, startPath, filter});
}

// The caller keeps the responder alive until it installs another one or nullptr.
void setResponder(Responder* responder) { installed() = responder; }
Responder* responder() { return installed(); }

}  // namespace Prompts
