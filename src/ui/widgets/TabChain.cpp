#include "ui/widgets/TabChain.h"

#include <QList>
#include <QWidget>

namespace TabChain {

void placeAfter(QWidget *part, QWidget *after)
{
    const auto inPart = [part](QWidget *widget) { return widget == part || part->isAncestorOf(widget); };
    const auto inAfter = [after](QWidget *widget) { return widget == after || after->isAncestorOf(widget); };
    const auto tabbable = [](QWidget *widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; };
    // One walk over the whole chain: the controls of a part need not lie together in it (a part
    // built late inside `after` has its own at the end), and `after` may hold the part itself.
    // The part follows the last control of `after`, or when `after` has none, the last one
    // before it.
    QWidget *anchor = nullptr;
    QWidget *lastBefore = nullptr;
    bool metAfter = false;
    QList<QWidget *> controls;
    QWidget *const window = after->window();
    QWidget *widget = window;
    do {
        if (inPart(widget)) {
            if (tabbable(widget))
                controls.append(widget);
        } else if (inAfter(widget)) {
            if (!metAfter)
                anchor = lastBefore;
            metAfter = true;
            if (tabbable(widget))
                anchor = widget;
        } else if (!metAfter && tabbable(widget)) {
            lastBefore = widget;
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    if (!anchor)
        return;
    for (QWidget *control : std::as_const(controls)) {
        QWidget::setTabOrder(anchor, control);
        anchor = control;
    }
}

} // namespace TabChain
