#include "ui/widgets/WindowSurface.h"

#include "core/base/ResidentMemory.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

namespace WindowSurface {

void prepare(QWidget *window)
{
    if (!window || !window->isWindow() || !window->isVisible())
        return;
    QBackingStore *store = window->backingStore();
    if (!store)
        return;
    // The size the first paint would give it, so the store is not made again there.
    if (store->size() != window->size())
        store->resize(window->size());
    const auto *image = dynamic_cast<const QImage *>(store->paintDevice());
    if (!image || image->isNull())
        return;
    // A system that cannot leaves the first paint to map the pages as before.
    ResidentMemory::populate(const_cast<uchar *>(image->constBits()), image->sizeInBytes());
}

} // namespace WindowSurface
