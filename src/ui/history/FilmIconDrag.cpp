#include "FilmIconDrag.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace FilmIconDragView {

namespace {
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
    QMimeData *data = fileDragData(path);
    if (!data)
        return false;
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(QFileIconProvider().icon(QFileInfo(path)).pixmap(48, 48));
    setDragging(true);
    const Qt::DropAction done = drag->exec(Qt::CopyAction, Qt::CopyAction);
    setDragging(false);
    return done == Qt::CopyAction;
}

} // namespace FilmIconDragView
