/*
 * Compares key presses with one chord and turns a match into a queued request to the window
 * navigator, letting other events pass.
 */
#include "app/DebugKeyFilter.h"

#include "ui/shell/WindowNavigator.h"

#include <QKeyEvent>

bool isDebugPanelChord(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_D && modifiers.testFlag(Qt::ControlModifier)
        && modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ShiftModifier);
}

bool DebugKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isDebugPanelChord(key->key(), key->modifiers())) {
            // The filter is the call's context, so a call still queued when the filter is
            // destroyed is dropped.
            QMetaObject::invokeMethod(this, [this] { m_navigator.showDebug(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
