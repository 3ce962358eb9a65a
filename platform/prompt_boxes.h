#pragma once

#include <QInputDialog>
#include <QMessageBox>
#include <memory>

#include "platform/prompts.h"

// The message and input boxes that the program shows, built but not yet
// shown. Each is at least as wide as its title needs in a title bar.
namespace Prompts {

// The width of a window whose title bar shows `title` whole: the title in the
// title bar's font and room for the window's icon and its three buttons.
int titleBarWidth(const QWidget* window, const QString& title);

std::unique_ptr<QMessageBox> messageBox(const Message& message, QWidget* parent);
std::unique_ptr<QInputDialog> inputBox(const Input& input, QWidget* parent);

}  // namespace Prompts
