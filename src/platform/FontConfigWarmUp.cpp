#include "platform/FontConfigWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <utility>

namespace {

// What Qt's font database keeps for every thread: its list of the installed fonts, and the
// fallback families of each family asked for. Asked here through each system font's metrics,
// which also make engines of this thread's own, dropped with it.
void fillQtsFontDatabase()
{
    QFontDatabase::families();
    for (const QFontDatabase::SystemFont font : {QFontDatabase::GeneralFont, QFontDatabase::FixedFont})
        QFontMetrics(QFontDatabase::systemFont(font)).height();
}

std::thread startLoad(std::future<bool> qtsPart)
{
    // The configuration's numbers are read by the locale, which the application object sets as it
    // starts: set here first, before a second thread exists, that setting (the same one) replaces
    // nothing the load may be reading.
    std::setlocale(LC_ALL, "");
    return std::thread([qtsPart = std::move(qtsPart)]() mutable {
        FcInit();
        if (qtsPart.get())
            fillQtsFontDatabase();
    });
}

} // namespace

FontConfigWarmUp::FontConfigWarmUp()
    : m_thread(startLoad(m_told.get_future()))
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::applicationStarted()
{
    tell(true);
}

void FontConfigWarmUp::wait()
{
    tell(false);
    if (m_thread.joinable())
        m_thread.join();
}

void FontConfigWarmUp::tell(bool qtsPart)
{
    if (std::exchange(m_toldYet, true))
        return;
    m_told.set_value(qtsPart);
}
