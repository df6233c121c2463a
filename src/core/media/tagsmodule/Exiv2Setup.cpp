#include "core/media/tagsmodule/Exiv2Setup.h"

#include <QFile>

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

std::unique_ptr<Exiv2::Image> openPlainImage(const QString &path)
{
    // exiv2 0.27, Debian 12's, hands its objects over in std::auto_ptr, which C++17 deprecated;
    // this is the one place that names it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
    return std::unique_ptr<Exiv2::Image>(Exiv2::ImageFactory::open(io).release());
#pragma GCC diagnostic pop
}

} // namespace ImageMetadata
