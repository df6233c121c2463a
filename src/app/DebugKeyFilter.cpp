#include "app/DebugKeyFilter.h"

#include "ui/debug/DebugWindowController.h"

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
            QMetaObject::invokeMethod(this, [] { DebugWindowController::shared().showWindow(); },
                                      Qt::QueuedConnection);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
