#include "app/WindowIconFilter.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

namespace {

// Drawn from the SVG once, in the straight-alpha form the windowing system's icon property holds,
// so that a window's icon is only copied on its way there.
QIcon drawnInWindowListSizes(const QIcon &drawing)
{
    QIcon drawn;
    for (const int side : {16, 24, 32, 48, 64, 128}) {
        const QImage image = drawing.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        drawn.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
    }
    return drawn;
}

} // namespace

WindowIconFilter::WindowIconFilter(const QIcon &drawing, QObject *parent)
    : QObject(parent)
    , m_icon(drawnInWindowListSizes(drawing))
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            dress(widget);
    }
}

bool WindowIconFilter::eventFilter(QObject *watched, QEvent *event)
{
    // A window is shown before it is mapped, so the window list has its icon from the start.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow())
            dress(widget);
    }
    return false;
}

void WindowIconFilter::dress(QWidget *window) const
{
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return;
    QWindow *handle = window->windowHandle();
    // An icon already there is this one, from an earlier showing, or the window's own.
    if (!handle || !handle->icon().isNull())
        return;
    handle->setIcon(m_icon);
}
