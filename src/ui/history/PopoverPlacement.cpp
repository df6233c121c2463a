/*
 * Positions a popover centred over a cell's screen rectangle, moves it within the available area
 * of the screen holding the cell's centre, then shows it.
 */
#include "ui/history/PopoverPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace PopoverPlacement {

void showAbove(QWidget *popover, const QRect &cell)
{
    popover->adjustSize();
    QPoint at(cell.center().x() - popover->width() / 2, cell.top() - popover->height() - 4);
    if (const QScreen *screen = QGuiApplication::screenAt(cell.center())) {
        const QRect area = screen->availableGeometry();
        if (at.y() < area.top())
            at.setY(cell.bottom() + 4);
        // The inner maximum keeps the upper bound from dropping below the left edge when the
        // popover is wider than the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popover->width())));
    }
    popover->move(at);
    popover->show();
}

} // namespace PopoverPlacement
