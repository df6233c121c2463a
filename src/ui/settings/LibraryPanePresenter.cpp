/*
 * Turns the Library pane's clicks into folder switches, moves, log rebuilds and scans, and holds
 * the state that the pane draws. Actions change members on the GUI thread and emit changed(), upon
 * which a view reads the getters again. Switch, move and rebuild work on WorkPool between a
 * ++m_busy and a --m_busy, and continue through the application object, when the presenter may
 * already be gone. Where consent is needed, pickFolder() or the counting pass of a rebuild leaves
 * a question open, and the matching answer method closes it before acting. Scans use m_scanning
 * and m_untracked instead of the busy count.
 */
#include "ui/settings/LibraryPanePresenter.h"

#include "core/base/Defaults.h"
#include "core/base/LaterTurn.h"
#include "core/base/WorkPool.h"
#include "core/libraryfolder/FolderChoice.h"
#include "core/libraryfolder/LibraryMove.h"
#include "core/media/PHashIndexTasks.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/settings/FolderText.h"
#include "ui/settings/LibraryPaneBackend.h"
#include "ui/settings/RecentLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

LibraryPanePresenter::LibraryPanePresenter(LibraryPaneBackend &backend, Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_defaults(defaults)
{
    connect(&backend, &LibraryPaneBackend::folderChanged, this, &LibraryPanePresenter::changed);
    // Filtered to the three keys that the getters here read, so a write to an unrelated setting
    // does not redraw the pane.
    connect(&defaults, &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::DownloadFolderPath || key == Defaults::Key::RecentLibraryFolders
            || key == Defaults::Key::ReconcileLibraryLocationMode)
            Q_EMIT changed();
    });
}

QString LibraryPanePresenter::shownPath(const QString &path)
{
    return FolderText::oneLine(FolderText::withTilde(path, QDir::homePath()));
}

QString LibraryPanePresenter::folderText() const
{
    return shownPath(m_backend.folder());
}

bool LibraryPanePresenter::canReset() const
{
    return !m_defaults.downloadFolderPath().isEmpty();
}

QStringList LibraryPanePresenter::recentFolders() const
{
    return RecentLibraries::parse(m_defaults.recentLibraryFolders());
}

QStringList LibraryPanePresenter::recentFoldersExcludingCurrent() const
{
    return RecentLibraries::excluding(recentFolders(), m_backend.folder());
}

QString LibraryPanePresenter::rebuildExplanation() const
{
    // An error takes the place of the standing text and stays until a later run, even a counting
    // one, ends as Rebuilt.
    return m_rebuildError.value_or(QStringLiteral("restore working log from permanent backup"));
}

QString LibraryPanePresenter::locationMode() const
{
    return m_defaults.reconcileLibraryLocationMode();
}

bool LibraryPanePresenter::isStrictLocal() const
{
    // A stored value other than strictLocal, an unknown one included, counts as allowing external
    // files.
    return locationMode() == strictLocal;
}

QString LibraryPanePresenter::locationModeExplanation() const
{
    if (isStrictLocal())
        return QStringLiteral("home library only: warn when a logged file is missing from your Corvantis library folder.");
    return QStringLiteral("allow external files: ignore missing-file warnings for files on external drives or NAS paths.");
}

void LibraryPanePresenter::resetToDefault()
{
    if (isBusy())
        return;
    m_backend.setFolder(QString());
    // Set after the folder, so a changed() sent from inside setFolder() still shows the earlier
    // status; the emit below brings this one.
    m_moveStatus = QStringLiteral("reset to default");
    Q_EMIT changed();
}

void LibraryPanePresenter::addToRecent(const QString &folder)
{
    m_defaults.setRecentLibraryFolders(RecentLibraries::withFolderAdded(m_defaults.recentLibraryFolders(), folder));
}

void LibraryPanePresenter::pickFolder(const QString &chosen)
{
    // An empty path means that there is no folder to take, so the earlier status line stays as it
    // is.
    if (isBusy() || chosen.isEmpty())
        return;
    // Made absolute and cleaned before it is compared or stored: "/a/b/../c/" becomes "/a/c".
    const QString picked = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    // A library no download could write into is never taken.
    if (!Library::canWriteIn(picked)) {
        m_moveStatus = unwritableText;
        Q_EMIT changed();
        return;
    }
    // The count that comes with the choice depends on its kind: entries of the picked library for
    // Join, files in the current folder for Move.
    const FolderChoice::Choice choice = FolderChoice::decide(picked, m_backend.folder());
    switch (choice.kind) {
    case FolderChoice::Kind::Nothing:
        return;
    case FolderChoice::Kind::Switch:
        // switchFolder() emits changed() itself, so this case returns instead of falling to the
        // emit below.
        switchFolder(picked);
        return;
    case FolderChoice::Kind::Join:
        m_joinEntryCount = choice.count;
        // The folder waits here until answerJoin() or answerMove() takes it; nothing has been
        // switched or recorded yet.
        m_pendingURL = picked;
        m_showJoinConfirm = true;
        break;
    case FolderChoice::Kind::Move:
        m_existingFileCount = choice.count;
        m_pendingURL = picked;
        m_showMoveConfirm = true;
        break;
    }
    Q_EMIT changed();
}

QString LibraryPanePresenter::moveMessage() const
{
    return QStringLiteral("your current download folder has %1 files. move them to the new location?")
        .arg(m_existingFileCount);
}

QString LibraryPanePresenter::moveButtonText() const
{
    return QStringLiteral("move %1 files").arg(m_existingFileCount);
}

QString LibraryPanePresenter::joinMessage() const
{
    return QStringLiteral("this folder already has a Corvantis library with %1 entries. switch to it?")
        .arg(m_joinEntryCount);
}

std::optional<QString> LibraryPanePresenter::mergeMessage(int merged)
{
    // Zero gives no text, which lets switchFolder() assign the result straight to the status and
    // so hide the line.
    if (merged <= 0)
        return std::nullopt;
    // 1 gives "merged 1 entry from conflict copy", 3 gives "merged 3 entries from conflict
    // copies". The first arg() fills %1, the second call fills %2 and %3 together.
    return QStringLiteral("merged %1 %2 from conflict %3")
        .arg(merged)
        .arg(merged == 1 ? QStringLiteral("entry") : QStringLiteral("entries"),
             merged == 1 ? QStringLiteral("copy") : QStringLiteral("copies"));
}

void LibraryPanePresenter::answerMove(MoveAnswer answer)
{
    // An answer that arrives with no move question open is dropped, so answering twice cannot
    // start a second move.
    if (!m_showMoveConfirm)
        return;
    // Flag and folder are cleared before acting, because moveFiles() and switchFolder() emit
    // changed() and a listener would otherwise still see an open question. Cancel matches neither
    // branch and leaves the folder in force.
    m_showMoveConfirm = false;
    const std::optional<QString> pending = std::exchange(m_pendingURL, std::nullopt);
    if (pending && answer == MoveAnswer::Move)
        moveFiles(*pending);
    else if (pending && answer == MoveAnswer::JustChangeFolder)
        switchFolder(*pending);
    Q_EMIT changed();
}

void LibraryPanePresenter::answerJoin(bool join)
{
    if (!m_showJoinConfirm)
        return;
    // Closed before switchFolder() emits, as in answerMove(). Declining just drops the pending
    // folder.
    m_showJoinConfirm = false;
    const std::optional<QString> pending = std::exchange(m_pendingURL, std::nullopt);
    if (pending && join)
        switchFolder(*pending);
    Q_EMIT changed();
}

void LibraryPanePresenter::switchFolder(const QString &folder)
{
    if (isBusy())
        return;
    // Must come before setFolder(): afterwards the backend's folder is the new one, and the
    // library being left would not be recorded.
    addToRecent(m_backend.folder());
    // The one folder writer: the store is read from the new library and the watchers follow.
    m_backend.setFolder(folder);
    m_moveStatus.reset();
    // Raised before the first emit, so the view disables its folder buttons while the merge runs.
    // The continuation takes it down again.
    ++m_busy;
    Q_EMIT changed();
    Library *library = &m_backend.library();
    WorkPool::run([library, folder] {
        const int merged = library->log().mergeConflictCopies(folder);
        library->originalSources().mergeConflictCopies(folder);
        PHashIndexTasks::mergeConflictCopies(folder);
        // The count covers the log's entries; what the source store and the hash index merged does
        // not reach the status line.
        return merged;
    }).then(QCoreApplication::instance(), [this, self = QPointer<LibraryPanePresenter>(this)](int merged) {
        // The pane may have closed during the merge, so self is tested before any member is
        // touched through this.
        if (!self)
            return;
        --m_busy;
        m_moveStatus = mergeMessage(merged);
        Q_EMIT changed();
    });
}

void LibraryPanePresenter::moveFiles(const QString &folder)
{
    if (isBusy())
        return;
    addToRecent(m_backend.folder());
    m_pendingURL.reset();
    // The same function is called here and again on the worker, so it has to be callable from both
    // threads. An empty one skips this first check.
    const std::function<bool()> downloadRunning = m_backend.downloadRunning();
    if (downloadRunning && downloadRunning()) {
        // Worded by the function that also words a finished move, so a refusal here reads like one
        // that comes back from the worker.
        m_moveStatus = LibraryMove::statusText({LibraryMove::Outcome::DownloadRunning, 0, 0});
        Q_EMIT changed();
        return;
    }
    ++m_busy;
    Q_EMIT changed();
    Library *library = &m_backend.library();
    // From here until the new folder is set no download starts, so none writes into the folder
    // being emptied; one already running refused the move above (or refuses it on the worker).
    library->setMoving(true);
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Asked again under the log's lock: a download may have started since the question above.
    // A pane closed meanwhile still leaves the new folder announced by the library. Both are
    // looked for on the GUI thread, through the application object, never from the worker.
    WorkPool::run([library, target, downloadRunning] { return LibraryMove::run(*library, target, downloadRunning); })
        .then(QCoreApplication::instance(), [library = QPointer<Library>(library), target,
                                             self = QPointer<LibraryPanePresenter>(this)](const LibraryMove::Result &result) {
            if (self) {
                // With the presenter alive, the folder goes through the backend in finishMove();
                // without it, the library is told directly. Either way a move that did not end as
                // Moved leaves the folder alone.
                self->finishMove(target, result);
            } else if (library && result.outcome == LibraryMove::Outcome::Moved) {
                library->setFolder(target);
            }
            // Lifted last, after the new folder is set, and for failed outcomes too, or downloads
            // would stay blocked.
            if (library)
                library->setMoving(false);
        });
}

void LibraryPanePresenter::finishMove(const QString &target, const LibraryMove::Result &result)
{
    // Lowered before setFolder(), whose folderChanged signal can already redraw the pane: it then
    // finds the buttons free again.
    --m_busy;
    if (result.outcome == LibraryMove::Outcome::Moved)
        m_backend.setFolder(target);
    m_moveStatus = LibraryMove::statusText(result);
    Q_EMIT changed();
}

void LibraryPanePresenter::rebuildFromMaster()
{
    if (isBusy() || showRebuildConfirm())
        return;
    // First pass, which just counts. Rows found open the question, and answerRebuild(true) starts
    // the second pass that adds them.
    runRebuild(true);
}

QString LibraryPanePresenter::rebuildMessage() const
{
    return QStringLiteral("the master log holds %1 %2 that this library's log lacks. it keeps the rows of every "
                          "library you used, so rows from another library name files that are not in this folder.")
        .arg(m_rebuildCount)
        .arg(m_rebuildCount == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

QString LibraryPanePresenter::rebuildButtonText() const
{
    return QStringLiteral("add %1 %2").arg(m_rebuildCount).arg(m_rebuildCount == 1 ? QStringLiteral("row")
                                                                                  : QStringLiteral("rows"));
}

void LibraryPanePresenter::answerRebuild(bool rebuild)
{
    if (!showRebuildConfirm())
        return;
    // The count is also the question's open flag, so zeroing it closes the question before
    // runRebuild() emits changed(). From here on the message and button texts would read "0 rows".
    m_rebuildCount = 0;
    // A yes is dropped if another job became busy while the question was up.
    if (rebuild && !isBusy())
        runRebuild(false);
    Q_EMIT changed();
}

void LibraryPanePresenter::runRebuild(bool countOnly)
{
    ++m_busy;
    Q_EMIT changed();
    WorkPool::run([countOnly, log = &m_backend.library().log()] {
        int rows = 0;
        // The number of rows comes back through the pointer, the outcome as the return value; both
        // travel to the GUI thread as one pair.
        const CSVLogger::RebuildOutcome outcome = log->rebuildFromMaster(&rows, countOnly);
        return std::pair(outcome, rows);
    }).then(QCoreApplication::instance(), [this, self = QPointer<LibraryPanePresenter>(this), countOnly](
                                                 const std::pair<CSVLogger::RebuildOutcome, int> &done) {
            if (!self)
                return;
            --m_busy;
            const auto [outcome, rows] = done;
            switch (outcome) {
            case CSVLogger::RebuildOutcome::NoMaster:
                m_rebuildError = QStringLiteral("no master log found");
                break;
            case CSVLogger::RebuildOutcome::Failed:
                m_rebuildError = QStringLiteral("rebuild failed");
                break;
            case CSVLogger::RebuildOutcome::Rebuilt:
                m_rebuildError.reset();
                // A count of 4 stores 4, opens the question and skips the highlight. A count of 0
                // has nothing to ask and goes on to the highlight, like a finished rebuild.
                if (countOnly && rows > 0) {
                    m_rebuildCount = rows; // the question comes first
                    break;
                }
                m_rebuildFlashed = true;
                // Each success ends its own highlight; a later one does not postpone it.
                QTimer::singleShot(m_flashMs, this, [this] {
                    m_rebuildFlashed = false;
                    Q_EMIT changed();
                });
                break;
            }
            Q_EMIT changed();
        });
}

void LibraryPanePresenter::setLocationMode(const QString &mode)
{
    if (mode == locationMode())
        return;
    // Stored before the scan is requested, so that the scan can read the new mode. Choosing the
    // mode already in force returns above and costs no scan.
    m_defaults.setReconcileLibraryLocationMode(mode);
    m_backend.requestScan();
    Q_EMIT changed();
}

void LibraryPanePresenter::scanForUntracked(const QString &folder)
{
    // One scan at a time, and none while its sheet is up.
    if (m_scanning || m_untracked || folder.isEmpty())
        return;
    // Separate from m_busy, so the folder and rebuild buttons stay usable during a scan.
    m_scanning = true;
    Q_EMIT changed();
    // The worker gets its own copy of the library's entries, taken on the GUI thread once the
    // cache is ready. Both steps continue through the application object: this presenter or the
    // library may be gone by then, and a continuation bound to either would race its deletion.
    const QPointer<LibraryPanePresenter> self = this;
    const QPointer<Library> library = &m_backend.library();
    library->whenEntriesReady().then(QCoreApplication::instance(), [self, library, folder] {
        if (!self)
            return;
        // If the library went away while its entries were loading, the scan runs against an empty
        // store.
        const EntryStore entries = library ? library->entries() : EntryStore();
        // Always handed back on a later turn of the loop, even when a small folder was scanned
        // before the continuation was attached: the indicator shows for every scan, and the
        // sheet never opens inside the click that asked for it.
        LaterTurn::handBack(WorkPool::run(&UntrackedScan::run, folder, entries),
                            [self](const UntrackedScanResults &results) {
                                if (self)
                                    self->finishUntrackedScan(results);
                            });
    });
}

void LibraryPanePresenter::finishUntrackedScan(const UntrackedScanResults &results)
{
    // Ends the scan and stores the result in one step before the emit, so no redraw sees both idle
    // and sheetless. A result without files is stored too and still opens the sheet.
    m_scanning = false;
    m_untracked = results;
    Q_EMIT changed();
}

void LibraryPanePresenter::adoptSelected(const QStringList &files)
{
    // Clears the result first, so the view closes this sheet before the adoption request goes out.
    // With nothing ticked, closing is all that happens.
    dismissUntracked();
    if (!files.isEmpty())
        Q_EMIT adoptRequested(files);
}

void LibraryPanePresenter::dismissUntracked()
{
    // Closing the sheet can call back here after the result was cleared; returning without a
    // signal ends that round trip.
    if (!m_untracked)
        return;
    m_untracked.reset();
    Q_EMIT changed();
}
