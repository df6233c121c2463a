#include "core/base/DesktopNotices.h"

namespace {
// Never destroyed at exit: the installed notices own Qt objects (sound effects), which must end
// before the application object, as its destructor makes them. An exit from inside Qt (the X
// connection broke) then runs no destructor of theirs after the application's objects are gone,
// where a sound effect's would spin in the media library's sample cache for ever.
std::unique_ptr<DesktopNotices> &slot()
{
    static auto *installed = new std::unique_ptr<DesktopNotices>(std::make_unique<DesktopNotices>());
    return *installed;
}
} // namespace

DesktopNotices &DesktopNotices::current()
{
    return *slot();
}

void DesktopNotices::install(std::unique_ptr<DesktopNotices> notices)
{
    slot() = notices ? std::move(notices) : std::make_unique<DesktopNotices>();
}
