#pragma once

#include <QImage>
#include <QRect>

class QPainter;

namespace RoundedImage {

// Draws the image scaled to fit `area` (aspect ratio kept), centred in it, its corners rounded
// with a 6-point radius, the way the preview's still and poster are shown. Turns on smooth
// rendering on the painter; the clip is restored. Returns where the image landed.
QRect paintFitted(QPainter &painter, const QImage &image, const QRect &area);

} // namespace RoundedImage
