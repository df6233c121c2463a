#pragma once

#include <QString>

class QWidget;

// What start-up has to tell the user about work it did before the window came up (a library move
// that a kill cut short, finished or undone): a message over the main window, which does not
// wait for an answer. The text is shown as plain text, since it holds the user's file names.
namespace LaunchMessage {

void show(QWidget &window, const QString &title, const QString &text);

} // namespace LaunchMessage
