/*
 * Keeps a modeless dialog alive while its handlers run. unload marks the dialog and hides it, and
 * deletion waits until the count kept by HandlerScope falls to zero, with each scope's destructor
 * retrying it.
 */
#include "configuration/modeless_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

ModelessDialog::ModelessDialog(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

void ModelessDialog::unload() {
    unloaded_ = true;
    hide();
    deleteWhenIdle();
}

void ModelessDialog::deleteWhenIdle() {
    if (unloaded_ && activeHandlers_ == 0) deleteLater();
}

void ModelessDialog::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    unload();
}

ModelessDialog::HandlerScope::HandlerScope(ModelessDialog& dialog) : dialog_(&dialog) {
    ++dialog.activeHandlers_;
}

ModelessDialog::HandlerScope::~HandlerScope() {
    // The QPointer is null once the dialog is deleted, so a scope that outlives it touches
    // nothing.
    if (!dialog_) return;
    --dialog_->activeHandlers_;
    dialog_->deleteWhenIdle();
}

namespace ModelessDialogs {

void raise(QWidget* dialog) {
    // Clearing only the minimized bit restores a minimized dialog and keeps its other state flags.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void centreOnScreen(QWidget* dialog) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
}

}  // namespace ModelessDialogs
