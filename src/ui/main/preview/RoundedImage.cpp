/*
 * Works out the largest centred rectangle with the image's proportions and draws the image into it
 * through a rounded clip.
 */
#include "ui/main/preview/RoundedImage.h"

#include <QPainter>
#include <QPainterPath>

namespace RoundedImage {

QRect paintFitted(QPainter &painter, const QImage &image, const QRect &area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    // A 200x100 image in a 100x100 area becomes 100x50, placed 25 below the top.
    const QRect target(QPoint(area.left() + (area.width() - size.width()) / 2,
                              area.top() + (area.height() - size.height()) / 2),
                       size);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(target), 6, 6);
    // Saved after the render hints are set, so restoring drops the clip but keeps the hints.
    painter.save();
    painter.setClipPath(rounded);
    painter.drawImage(target, image);
    painter.restore();
    return target;
}

} // namespace RoundedImage
