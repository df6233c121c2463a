#include "ui/widgets/WindowSurface.h"

#include "core/base/ResidentMemory.h"
#include "core/base/WorkPool.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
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
    // On a worker: the GUI thread goes on building the window meanwhile (the mapping took some two
    // milliseconds of the turn that opens a window), and the first paint comes a turn later; pages
    // it reaches first fault as before. Not on Qt's own pool, whose threads that paint's large
    // fills are split across and waited for. Mapping writes nothing, so a store freed or made
    // again meanwhile loses nothing: a range no longer mapped is refused. A system that cannot
    // leaves the first paint to map the pages as before.
    WorkPool::start(
        [bits = const_cast<uchar *>(image->constBits()), bytes = image->sizeInBytes()] {
            ResidentMemory::populate(bits, bytes);
        });
}

} // namespace WindowSurface
