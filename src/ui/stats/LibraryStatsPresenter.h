#pragma once

#include "core/stats/LibraryFigures.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

#include <utility>

class Defaults;
class Library;
class LibraryWatcher;
class ReconcileCoordinator;

// One category badge of the "by type" block.
struct TypeBadge
{
    QString label;
    qint64 count = 0;
    QColor colour;
};

// The statistics window's state: the figures of the library's entries, the folder's size on disk,
// the week or month choice of the downloads-over-time block, the count of analysed source reports
// and the window's reconcile coordinator. load(), called when the window is shown, takes the
// library's cached entries (waiting for the first read of the log when there is none yet) and
// computes every figure once on a worker thread; the disk walk runs on another. Each result comes
// back in one queued hand-over that is dropped when the presenter is gone by then. Nothing here
// changes the library, its log or a setting.
//
// Lives on the GUI thread; owned by the statistics view. The library, watcher and settings are
// the application's and outlive it.
class LibraryStatsPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryStatsPresenter)

public:
    LibraryStatsPresenter(Library &library, LibraryWatcher &watcher, Defaults &defaults,
                      const QLocale &locale = QLocale(), QObject *parent = nullptr);
    ~LibraryStatsPresenter() override;

    static QString calculatingText();

    // Reads the entries and reportsAnalyzed again and starts a disk walk.
    void load();

    // Whether the figures of a load have arrived; until then they are those of no entries.
    bool isLoaded() const { return m_loaded; }
    Library &library() const { return m_library; }
    const LibraryFigures &figures() const { return m_figures; }
    // The summary boxes in order: label and shown value.
    QList<std::pair<QString, QString>> summary() const;
    // The first eight project labels.
    QList<NamedCount> shownProjects() const;
    // The badges whose count is at least one, in display order.
    QList<TypeBadge> badges() const;
    // A platform's slice carries its count only above this (a tenth of the entries).
    qint64 sliceLabelThreshold() const { return m_figures.entryCount / 10; }

    // "calculating..." until the walk ends, then the size or "n/a".
    QString diskUsage() const { return m_diskUsage; }

    bool showWeekly() const { return m_showWeekly; }
    void setShowWeekly(bool weekly);
    // The pairs of the chosen period and its unit word ("week" or "month").
    const QList<NamedCount> &timeline() const;
    QString timelineUnit() const;

    // As read by the latest load().
    qint64 reportsAnalyzed() const { return m_reportsAnalyzed; }

    QString libraryFolder() const;
    // Asks the file manager to open the library folder; where none answers, folderNotShown says
    // which folder it was, for the window to name it.
    void openLibraryFolder();
    // What opens a folder (the file manager by default); it calls `notShown` when nothing could.
    using FolderOpener = std::function<void(const QString &folder, std::function<void()> notShown)>;
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    ReconcileCoordinator &reconcile() { return *m_reconcile; }

Q_SIGNALS:
    void figuresChanged();
    void diskUsageChanged(const QString &text);
    void showWeeklyChanged(bool weekly);
    void reportsAnalyzedChanged(qint64 count);
    void folderNotShown(const QString &folder);

private:
    void computeFigures(quint64 generation);
    void setFigures(quint64 generation, LibraryFigures figures);
    void setDiskUsage(const QString &text);

    Library &m_library;
    Defaults &m_defaults;
    QLocale m_locale;
    ReconcileCoordinator *m_reconcile;
    LibraryFigures m_figures;
    bool m_loaded = false;
    quint64 m_loadGeneration = 0;
    QString m_diskUsage;
    bool m_showWeekly = false;
    qint64 m_reportsAnalyzed = 0;
    FolderOpener m_openFolder;
};
