#include "platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <clocale>

namespace {

std::thread startLoad()
{
    // The configuration's numbers are read by the locale, which the application object sets as it
    // starts: set here first, before a second thread exists, that setting (the same one) replaces
    // nothing the load may be reading.
    std::setlocale(LC_ALL, "");
    return std::thread([] { FcInit(); });
}

} // namespace

FontConfigWarmUp::FontConfigWarmUp()
    : m_thread(startLoad())
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
