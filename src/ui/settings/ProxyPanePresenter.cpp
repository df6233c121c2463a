/*
 * Holds what the proxy settings show and carries out their actions. Presets are read from and
 * written to Defaults, whose change signal is passed on as changed(), so a write needs no signal
 * of its own. The proxy folder is derived from the library folder at each use, and an empty path
 * means there is none. Counting runs on a worker and comes back through the application object,
 * while a generation number decides whether its answer still applies.
 */
#include "ui/settings/ProxyPanePresenter.h"

#include "core/base/Defaults.h"
#include "core/base/WorkPool.h"
#include "core/history/ProxyArguments.h"
#include "core/stats/DiskUsage.h"
#include "platform/FileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent>

using ProxyQueueManager::Format;

namespace {

// Indexed from 0 like the rest of this class; the settings keys count from 1, so index 0 ("draft")
// belongs to preset 1.
const char *const kPresetNames[ProxyPanePresenter::presetCount] = {"draft", "standard", "high"};

} // namespace

ProxyPanePresenter::ProxyPanePresenter(Defaults &defaults, std::function<QString()> libraryFolder, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_libraryFolder(std::move(libraryFolder))
    , m_openFolder([](const QString &folder, std::function<void()> notShown) {
        FileManager::showFolder(folder, std::move(notShown));
    })
{
    // This is the one route by which a preset change reaches the view, whether it came from here
    // or from elsewhere in the program.
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::ProxyPreset)
            Q_EMIT changed();
    });
}

QString ProxyPanePresenter::presetName(int index)
{
    return index >= 0 && index < presetCount ? QString::fromLatin1(kPresetNames[index]) : QString();
}

QString ProxyPanePresenter::formatLine(Format format)
{
    // Without a default label, compilers that check enum switches can point out a format that has
    // no line here. The empty return below covers a value outside the enum.
    switch (format) {
    case Format::VideoHigh:
        return QStringLiteral("~30–70 MB/min · 1080p video proxy");
    case Format::VideoDefault:
        return QStringLiteral("~10–25 MB/min · 720p video proxy");
    case Format::VideoLow:
        return QStringLiteral("~3–8 MB/min · 480p video proxy");
    case Format::AudioHigh:
        return QStringLiteral("lossless · strips video to FLAC");
    case Format::AudioStandard:
        return QStringLiteral("~2–3 MB/min · strips video to MP3 320k");
    }
    return {};
}

QString ProxyPanePresenter::preset(int index) const
{
    return m_defaults.proxyPreset(index + 1);
}

void ProxyPanePresenter::setPreset(int index, const QString &format)
{
    // The range check comes first, so preset() is not asked for a key that does not exist.
    // Choosing the format already stored writes nothing.
    if (index >= 0 && index < presetCount && format != preset(index))
        m_defaults.setProxyPreset(index + 1, format);
}

Format ProxyPanePresenter::effectiveFormat(int index) const
{
    // Tries the stored text, then the tier's default text, and falls back to VideoDefault if
    // neither names a format.
    if (const std::optional<Format> stored = ProxyQueueManager::formatFromText(preset(index)))
        return *stored;
    return ProxyQueueManager::formatFromText(Defaults::proxyPresetDefault(index + 1)).value_or(Format::VideoDefault);
}

void ProxyPanePresenter::resetPresets()
{
    for (int index = 0; index < presetCount; ++index)
        m_defaults.setProxyPreset(index + 1, Defaults::proxyPresetDefault(index + 1));
}

QString ProxyPanePresenter::proxyFolder() const
{
    const QString library = m_libraryFolder ? m_libraryFolder() : QString();
    // Never a relative "_proxies" in whatever folder the process runs in.
    return library.isEmpty() ? QString() : ProxyArguments::proxyFolder(library);
}

void ProxyPanePresenter::refreshProxyStats()
{
    // Each walk takes a new number. If walk 4 is still running when walk 5 starts, m_generation is
    // 5 and the answer of walk 4 is dropped, whichever finishes first.
    const quint64 generation = ++m_generation;
    // The folder is worked out here, before the task starts, so the worker holds its own string
    // and never touches the presenter.
    WorkPool::run([folder = proxyFolder()] { return DiskUsage::tally(folder); })
        .then(QCoreApplication::instance(),
              [self = QPointer<ProxyPanePresenter>(this), generation](std::optional<DiskUsage::Tally> tally) {
                  // The presenter may have been destroyed during the walk, so the pointer is
                  // tested before its generation is read.
                  if (!self || generation != self->m_generation)
                      return;
                  // A folder that cannot be read counts as holding nothing.
                  const DiskUsage::Tally counted = tally.value_or(DiskUsage::Tally{});
                  self->m_fileCount = counted.files;
                  self->m_diskBytes = counted.bytes;
                  Q_EMIT self->changed();
              });
}

QString ProxyPanePresenter::sizeString(qint64 bytes)
{
    // Units are binary: 44040192 bytes give "42 MB" and 1610612736 bytes, which is 1536 MB, give
    // "1.5 GB". Zero also reads "< 1 MB", which countLine() avoids by handling an empty folder
    // first.
    const double megabytes = double(bytes) / 1048576.0;
    if (megabytes < 1.0)
        return QStringLiteral("< 1 MB");
    if (megabytes < 1024.0)
        return QString::asprintf("%.0f MB", megabytes);
    return QString::asprintf("%.1f GB", megabytes / 1024.0);
}

QString ProxyPanePresenter::countLine() const
{
    if (m_fileCount == 0)
        return QStringLiteral("no proxy files");
    return QString::asprintf("%lld file", static_cast<long long>(m_fileCount))
        + (m_fileCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" — ") + proxySizeString();
}

QString ProxyPanePresenter::deleteTitle() const
{
    return QString::asprintf("delete all %lld proxy file", static_cast<long long>(m_fileCount))
        + (m_fileCount == 1 ? QString() : QStringLiteral("s")) + QLatin1Char('?');
}

QString ProxyPanePresenter::deleteMessage() const
{
    return QStringLiteral("this removes ") + proxySizeString()
        + QStringLiteral(" from your _proxies/ folder. your original files are not affected.");
}

void ProxyPanePresenter::reveal()
{
    const QString folder = proxyFolder();
    if (folder.isEmpty())
        return;
    // A folder that cannot be made is asked for all the same: the file manager says what it finds.
    QDir().mkpath(folder);
    if (!m_openFolder)
        return;
    // The opener may report failure after the presenter is gone, so the callback holds a guarded
    // pointer and its own copy of the folder.
    QPointer<ProxyPanePresenter> self(this);
    m_openFolder(folder, [self, folder] {
        if (self)
            Q_EMIT self->folderNotShown(folder);
    });
}

void ProxyPanePresenter::deleteAllProxies()
{
    // Outdates a walk still under way; otherwise its answer could bring back the counts of files
    // that have just been removed.
    ++m_generation;
    // The empty check matters: QDir with an empty path means the current directory, and
    // removeRecursively() would then delete that.
    if (const QString folder = proxyFolder(); !folder.isEmpty())
        QDir(folder).removeRecursively();
    m_fileCount = 0;
    m_diskBytes = 0;
    Q_EMIT changed();
}
