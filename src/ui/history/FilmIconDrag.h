#pragma once

#include <QString>

class QMimeData;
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

} // namespace FilmIconDragView
