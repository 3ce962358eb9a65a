#include "configuration/modeless_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

ModelessDialog::ModelessDialog(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

ModelessDialog::HandlerScope::HandlerScope(ModelessDialog& dialog) : dialog_(dialog) {
    ++dialog_.handlersRunning_;
}

ModelessDialog::HandlerScope::~HandlerScope() {
    if (--dialog_.handlersRunning_ == 0 && dialog_.unloaded_) dialog_.deleteLater();
}

void ModelessDialog::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    Form_Unload();
    hide();
    if (handlersRunning_ == 0) deleteLater();
}

void ModelessDialog::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ModelessDialog::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}
