#include "ui/widgets/WindowSurface.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

namespace WindowSurface {

void prepare(QWidget *window)
{
#ifdef MADV_POPULATE_WRITE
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
    // Only whole pages of the image's own bytes: a store drawn in ordinary memory shares its first
    // and last pages with whatever the allocator put beside it.
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto first = (quintptr(image->constBits()) + page - 1) & ~(page - 1);
    const auto end = (quintptr(image->constBits()) + quintptr(image->sizeInBytes())) & ~(page - 1);
    // Populating writes nothing: the pages keep what they hold. A kernel without it refuses the
    // call, and the first paint maps the pages as before.
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(window)
#endif
}

} // namespace WindowSurface
