#include "platform/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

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
    QFileDialog dialog(parent, d.title, d.startPath, d.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!d.startPath.isEmpty()) dialog.selectFile(d.startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

class DialogResponder : public Responder {
  public:
    Answer message(const Message& m) override {
        // Texts break their lines with a carriage return, which a box shows as nothing.
        QString text = m.text;
        text.replace("\r\n", "\n").replace('\r', '\n');
        QMessageBox box(boxIcon(m.icon), titleOrProgram(m.title), text, standardButtons(m.buttons),
                        QApplication::activeWindow());
        return answerOf(box.exec());
    }

    QString input(const Input& in) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), titleOrProgram(in.title), in.prompt,
                                  in.masked ? QLineEdit::Password : QLineEdit::Normal, in.defaultText, &ok);
        return ok ? text : QString();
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

Responder& current() {
    static DialogResponder dialogs;
    return installed() ? *installed() : dialogs;
}

}  // namespace

QString programTitle() { return QStringLiteral("Meradyn Q31x/Q32x"); }

Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) {
    return current().message({text, buttons, icon, titleOrProgram(title)});
}

QString input(const QString& prompt, const QString& title, const QString& defaultText) {
    return current().input({prompt, titleOrProgram(title), defaultText, false});
}

QString maskedInput(const QString& prompt, const QString& title) {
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

void setResponder(Responder* responder) { installed() = responder; }
Responder* responder() { return installed(); }

}  // namespace Prompts
