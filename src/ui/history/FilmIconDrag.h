#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QMimeData;
class QPainter;
class QRect;
class QWidget;

// The file drag that starts at a history row's film icon: the file's URL, offered for copying
// only. GUI thread. The flag tells the history tab that a drop arriving now is its own drag
// coming back, which it refuses.
namespace FilmIconDragView {

bool isDragging();
void setDragging(bool dragging);

// Exactly one local file URL; null for an empty path.
QMimeData *fileDragData(const QString &path);
// Runs the drag to its end (nothing for an empty path); returns whether a target took the file.
bool dragFile(QWidget *source, const QString &path);

// The film-strip symbol, a frame with its sprocket holes down both edges, centred in `area`.
void paintFilmSymbol(QPainter *painter, const QRect &area, const QColor &colour);
// The image the row's film icon shows: the film symbol at 14 points in the label colour, drawn
// at `devicePixelRatio`, described as "drag file" (the image's "Description" text) for screen
// readers.
QImage currentIcon(const QColor &labelColour, qreal devicePixelRatio = 1.0);

} // namespace FilmIconDragView
