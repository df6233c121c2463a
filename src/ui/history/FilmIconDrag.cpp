/*
 * Runs the outgoing file drag and paints the film icon. dragFile() wraps the path in mime data and
 * raises a shared flag while the drag runs, so code that handles a drop in that time can ask
 * isDragging(). The icon is drawn with plain painter calls into a transparent image.
 */
#include "ui/history/FilmIconDrag.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>

namespace FilmIconDragView {

namespace {
// One flag for the whole process, without locking.
bool dragging = false;
} // namespace

bool isDragging()
{
    return dragging;
}

void setDragging(bool on)
{
    dragging = on;
}

QMimeData *fileDragData(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

bool dragFile(QWidget *source, const QString &path)
{
    // An empty path ends here, before the flag is raised.
    QMimeData *data = fileDragData(path);
    if (!data)
        return false;
    auto *drag = new QDrag(source);
    // The drag takes ownership of the data, and Qt disposes of the drag object itself.
    drag->setMimeData(data);
    drag->setPixmap(QFileIconProvider().icon(QFileInfo(path)).pixmap(48, 48));
    setDragging(true);
    // Blocks until the drop or cancel while events are still delivered, so the flag must be set
    // before and cleared after. Only copying is offered; a refused drop returns another action and
    // gives false.
    const Qt::DropAction done = drag->exec(Qt::CopyAction, Qt::CopyAction);
    setDragging(false);
    return done == Qt::CopyAction;
}

void paintFilmSymbol(QPainter *painter, const QRect &area, const QColor &colour)
{
    const QRectF strip(QPointF(0, 0), QSizeF(12, 15));
    QRectF frame = strip;
    // In a 16 by 16 area the 12 by 15 frame lands at left 2, top 0.5.
    frame.moveCenter(QRectF(area).center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(frame, 1.5, 1.5);
    painter->drawLine(QPointF(frame.left() + 3, frame.top()), QPointF(frame.left() + 3, frame.bottom()));
    painter->drawLine(QPointF(frame.right() - 3, frame.top()), QPointF(frame.right() - 3, frame.bottom()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    for (int hole = 0; hole < 4; ++hole) {
        // The holes start 2, 5.3, 8.6 and 11.9 below the top; the last ends at 13.5, inside the
        // height of 15.
        const qreal y = frame.top() + 2 + hole * 3.3;
        painter->drawRect(QRectF(frame.left() + 0.9, y, 1.3, 1.6));
        painter->drawRect(QRectF(frame.right() - 2.2, y, 1.3, 1.6));
    }
    painter->restore();
}

QImage currentIcon(const QColor &labelColour, qreal devicePixelRatio)
{
    // 14 points of symbol with a point of air around it.
    constexpr int side = 16;
    // A ratio of zero or less counts as 1. A ratio of 2 gives 32 by 32 pixels, still painted in 16
    // by 16 coordinates.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is changed again and returned.
        QPainter painter(&image);
        paintFilmSymbol(&painter, QRect(0, 0, side, side), labelColour);
    }
    image.setText(QStringLiteral("Description"), QStringLiteral("drag file"));
    return image;
}

} // namespace FilmIconDragView
