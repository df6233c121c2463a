/*
 * Gathers the statistics window's figures off the GUI thread and hands them out as values ready to
 * show. load() starts two independent chains: one waits for the library's entries, goes through
 * computeFigures() to a worker and ends in setFigures(); the other measures the folder and ends in
 * setDiskUsage(). Each load takes a new number from m_loadGeneration, and the figures chain checks
 * it before the work and again before storing. The summary, badge and timeline getters read only
 * stored members, so they can be called before a load finishes.
 */
#include "ui/stats/LibraryStatsPresenter.h"

#include "core/base/Defaults.h"
#include "core/base/FreedMemory.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "core/stats/DiskUsage.h"
#include "core/stats/ReconcileCoordinator.h"
#include "platform/FileManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace {

constexpr qsizetype kShownProjects = 8;

} // namespace

LibraryStatsPresenter::LibraryStatsPresenter(Library &library, LibraryWatcher &watcher, Defaults &defaults,
                                     const QLocale &locale, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_defaults(defaults)
    , m_locale(locale)
    , m_reconcile(new ReconcileCoordinator(defaults, watcher, this))
    , m_diskUsage(calculatingText())
    , m_openFolder([](const QString &folder, std::function<void()> notShown) {
        FileManager::showFolder(folder, std::move(notShown));
    })
{
}

LibraryStatsPresenter::~LibraryStatsPresenter() = default;

QString LibraryStatsPresenter::calculatingText()
{
    return QStringLiteral("calculating...");
}

void LibraryStatsPresenter::load()
{
    const quint64 generation = ++m_loadGeneration;
    const qint64 reports = m_defaults.reportsAnalyzed();
    // Zero is also the starting value, so a first load that reads 0 emits nothing.
    if (reports != m_reportsAnalyzed) {
        m_reportsAnalyzed = reports;
        Q_EMIT reportsAnalyzedChanged(reports);
    }

    // The results come back through the application object, on the GUI thread, and only while
    // this presenter still exists: a window closed meanwhile is left alone.
    const QPointer<LibraryStatsPresenter> self(this);
    m_library.whenEntriesReady().then(qApp, [self, generation] {
        if (self)
            self->computeFigures(generation);
    });
    WorkPool::run(&DiskUsage::measure, m_library.folder()).then(qApp, [self](const QString &text) {
        if (self)
            self->setDiskUsage(text);
    });
}

void LibraryStatsPresenter::computeFigures(quint64 generation)
{
    // Spares the counting for a load already replaced: after two quick load() calls the first
    // chain arrives with 1 while m_loadGeneration is 2, and stops here.
    if (generation != m_loadGeneration)
        return;
    const QPointer<LibraryStatsPresenter> self(this);
    // The worker gets its own copies of the entries and the locale, taken here on the GUI thread,
    // so it touches neither the presenter nor the library.
    WorkPool::run([entries = m_library.entries(), locale = m_locale] {
        LibraryFigures figures = LibraryStats::compute(entries, locale);
        // The counting's tables, as large as the library's distinct names, would stay resident
        // with the allocator while the program runs.
        FreedMemory::release();
        return figures;
    }).then(qApp, [self, generation](LibraryFigures figures) {
        if (self)
            self->setFigures(generation, std::move(figures));
    });
}

void LibraryStatsPresenter::setFigures(quint64 generation, LibraryFigures figures)
{
    // A later load's figures are the ones to show.
    if (generation != m_loadGeneration)
        return;
    // Figures and flag are both set before the signal, since its slots may read them at once.
    m_figures = std::move(figures);
    m_loaded = true;
    Q_EMIT figuresChanged();
}

void LibraryStatsPresenter::setDiskUsage(const QString &text)
{
    if (m_diskUsage == text)
        return;
    m_diskUsage = text;
    Q_EMIT diskUsageChanged(text);
}

// The labels also serve as keys: the view names its boxes after them, and rebuilds the row instead
// of only setting new values when a label or the order differs.
QList<std::pair<QString, QString>> LibraryStatsPresenter::summary() const
{
    return {
        {QStringLiteral("downloaded or imported"), QString::number(m_figures.entryCount)},
        {QStringLiteral("platforms"), QString::number(m_figures.platformTotal)},
        {QStringLiteral("sources"), QString::number(m_figures.sourceTotal)},
        {QStringLiteral("projects"), QString::number(m_figures.projectTotal)},
        {QStringLiteral("disk usage"), m_diskUsage},
    };
}

QList<NamedCount> LibraryStatsPresenter::shownProjects() const
{
    // first() must not be asked for more than the list holds: 3 projects give 3, 12 give 8.
    return m_figures.projectCounts.first(std::min(kShownProjects, m_figures.projectCounts.size()));
}

QList<TypeBadge> LibraryStatsPresenter::badges() const
{
    const EntryTypeCounts &types = m_figures.entryTypes;
    const QList<TypeBadge> all{
        {QStringLiteral("YT"), types.yt, QColor::fromRgbF(0.72f, 0.20f, 0.20f)},
        {QStringLiteral("AUDIO"), types.audio, QColor::fromRgbF(0.45f, 0.25f, 0.60f)},
        {QStringLiteral("STOCK"), types.stock, QColor::fromRgbF(0.20f, 0.35f, 0.65f)},
        {QStringLiteral("IMG"), types.img, QColor::fromRgbF(0.30f, 0.55f, 0.38f)},
        {QStringLiteral("OTHER"), types.other, QColor::fromRgbF(0.50f, 0.50f, 0.50f)},
    };
    QList<TypeBadge> shown;
    for (const TypeBadge &badge : all) {
        if (badge.count >= 1)
            shown.append(badge);
    }
    return shown;
}

void LibraryStatsPresenter::setShowWeekly(bool weekly)
{
    if (m_showWeekly == weekly)
        return;
    m_showWeekly = weekly;
    Q_EMIT showWeeklyChanged(weekly);
}

// The reference points into m_figures, whose lists the next setFigures() replaces. Switching the
// period only picks the other list; nothing is computed again.
const QList<NamedCount> &LibraryStatsPresenter::timeline() const
{
    return m_showWeekly ? m_figures.weeklyDownloads : m_figures.monthlyDownloads;
}

QString LibraryStatsPresenter::timelineUnit() const
{
    return m_showWeekly ? QStringLiteral("week") : QStringLiteral("month");
}

QString LibraryStatsPresenter::libraryFolder() const
{
    return m_library.folder();
}

void LibraryStatsPresenter::openLibraryFolder()
{
    const QString folder = libraryFolder();
    // Calling an empty std::function would throw.
    if (!m_openFolder)
        return;
    // The opener may answer after the presenter is gone, hence the guarded pointer and the folder
    // kept by value.
    QPointer<LibraryStatsPresenter> self(this);
    m_openFolder(folder, [self, folder] {
        if (self)
            Q_EMIT self->folderNotShown(folder);
    });
}
