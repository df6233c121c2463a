#include "ui/main/TabChain.h"

#include <QList>
#include <QWidget>

namespace TabChain {

void placeAfter(QWidget *part, QWidget *after)
{
    const auto inPart = [part](QWidget *widget) { return widget == part || part->isAncestorOf(widget); };
    // The last control at or before the end of `after`'s own stretch of the chain (which may
    // hold the part itself, when `after` is its parent).
    QWidget *previous = after;
    for (QWidget *next = previous->nextInFocusChain(); after->isAncestorOf(next) && !inPart(next);
         next = previous->nextInFocusChain())
        previous = next;
    QWidget *const window = after->window();
    while (previous != window && previous->focusPolicy() == Qt::NoFocus)
        previous = previous->previousInFocusChain();
    if (previous->focusPolicy() == Qt::NoFocus)
        return;
    // The part's controls, in their own order, gathered before any of them moves.
    QList<QWidget *> controls;
    for (QWidget *widget = part; inPart(widget); widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() != Qt::NoFocus)
            controls.append(widget);
    }
    for (QWidget *control : controls) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace TabChain
