/*
 * Follows the parent through an event filter: a resize copies its new rect, and a child added
 * later makes the overlay raise itself above it again.
 */
#include "ui/main/tour/ParentOverlay.h"

#include <QEvent>

ParentOverlay::ParentOverlay(QWidget *parent)
    : QWidget(parent)
{
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
}

bool ParentOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}
