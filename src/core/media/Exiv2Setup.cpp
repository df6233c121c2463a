#include "core/media/Exiv2Setup.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace ImageMetadata {

namespace {

std::mutex xmpMutex;

void lockUnlock(void *, bool lock)
{
    if (lock)
        xmpMutex.lock();
    else
        xmpMutex.unlock();
}

} // namespace

void prepareExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize(lockUnlock, nullptr);
        // exiv2 prints warnings for every odd tag of an outside file to stderr; the callers
        // report what they could not read themselves.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

} // namespace ImageMetadata
