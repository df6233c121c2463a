/*
 * Turns a fresh, unmodified Enter or Return press on a focused, enabled push or tool button into a
 * click; an event that fails one of the tests goes on to its target.
 */
#include "ui/widgets/EnterClicksButtons.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

bool EnterClicksButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the keypad carries the keypad modifier, so that one is masked out; auto-repeat is
    // refused so that a held key clicks once.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled()
        || !(qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button)))
        return false;
    // A push button in a dialog is pressed by the dialog's own Enter handling.
    if (qobject_cast<QPushButton *>(button) && qobject_cast<QDialog *>(button->window()))
        return false;
    button->animateClick();
    return true;
}
