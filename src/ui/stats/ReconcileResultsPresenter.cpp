/*
 * Carries out the repair, locate and restore actions on reconcile issues. An operation claims its
 * issue or sets the batch flag, counts itself in with begin, does its file and log work on a
 * worker, then returns to the GUI thread to update the issues, the status line and the library
 * scan. A locate takes two jobs: locate searches, useFound picks a file or asks for one, and
 * finishMissing or restoreAndRepair moves it in and updates the log. settle closes that chain by
 * releasing the claim and ending the count. Callbacks hold a QPointer because the presenter may be
 * gone by then.
 */
#include "ui/stats/ReconcileResultsPresenter.h"

#include "core/base/ListedName.h"
#include "core/base/WorkPool.h"
#include "core/media/BackupManager.h"
#include "core/media/LibraryWatcher.h"
#include "core/media/MetadataTagger.h"
#include "core/media/SpotlightLocator.h"
#include "core/records/Library.h"
#include "core/stats/ReconcileCoordinator.h"
#include "core/stats/ReconcileRepair.h"
#include "ui/widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Gives the cleaned absolute folder holding `path`, so it can be compared as text with the cleaned
// library folder: "/lib/./a.mp4" gives "/lib".
QString standardFolder(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A count of 1 gives "repaired 1 issue", 3 gives "repaired 3 issues".
QString repairedText(int count)
{
    return QStringLiteral("repaired %1 issue%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// What a search gave: the candidates, and whether a lone candidate outside the library carries
// the issue's address (then it is taken without asking).
struct ReconcileResultsPresenter::Found
{
    QStringList candidates;
    // Stays false when there are no candidates or several, and when the lone one already lies in
    // the library folder, where no address is needed.
    bool loneMatchesAddress = false;
};

ReconcileResultsPresenter::ReconcileResultsPresenter(ReconcileCoordinator &coordinator, Library &library,
                                             LibraryWatcher &watcher, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_library(library)
    , m_watcher(watcher)
{
    m_choose = [](const Panel &panel, std::function<void(const QString &)> onChosen) {
        FileDialogs::chooseFileIn(nullptr, panel.title + QStringLiteral(" — ") + panel.message, panel.directory,
                                  std::move(onChosen));
    };
    // The folder is taken once, at construction, so the locator can run on a worker without
    // reading the library.
    m_locate = [folder = library.folder()](const QString &url, const QString &filename) {
        return SpotlightLocator::find(url, filename, SpotlightLocator::systemEnvironment(folder));
    };
}

ReconcileResultsPresenter::~ReconcileResultsPresenter() = default;

void ReconcileResultsPresenter::setRepairResult(const QString &text)
{
    m_repairResult = text;
    Q_EMIT changed();
}

// Filters a copy of the list and hands it back whole through setIssues; an id that is no longer
// listed changes nothing.
void ReconcileResultsPresenter::removeIssue(const QUuid &id)
{
    QList<ReconcileIssue> rest = m_coordinator.issues();
    rest.removeIf([&](const ReconcileIssue &issue) { return issue.id == id; });
    m_coordinator.setIssues(rest);
}

void ReconcileResultsPresenter::rescan()
{
    m_watcher.scan();
}

// Balances one begin. With two operations running, the first end leaves the count at 1 and the
// second brings it to 0 and emits idle.
void ReconcileResultsPresenter::end()
{
    if (--m_running == 0)
        Q_EMIT idle();
}

// Returns false when the issue already has an operation running, and the caller must then stop.
// After true, each path has to reach release, or the issue stays locked for the life of the
// presenter.
bool ReconcileResultsPresenter::claim(const QUuid &id)
{
    if (m_busy.contains(id))
        return false;
    m_busy.insert(id);
    return true;
}

void ReconcileResultsPresenter::repairRow(const ReconcileIssue &issue)
{
    if (!claim(issue.id))
        return;
    begin();
    // The worker gets a plain library pointer and a copy of the issue, so it never touches the
    // presenter. The library must outlive the job.
    Library *library = &m_library;
    QPointer<ReconcileResultsPresenter> self(this);
    // The continuation is bound to qApp, not to the presenter, so it still runs on the GUI thread
    // after the presenter is destroyed; hence the check of `self`.
    WorkPool::run([library, issue] { return ReconcileRepair::repairIssue(*library, issue); })
        .then(qApp, [self, id = issue.id](ReconcileRepair::Outcome outcome) {
            if (!self)
                return;
            self->release(id);
            // Any other outcome leaves the issue listed and the status line as it was; only the
            // claim and the count are given back.
            if (outcome == ReconcileRepair::Outcome::Repaired) {
                self->removeIssue(id);
                self->setRepairResult(repairedText(1));
                self->rescan();
            }
            self->end();
        });
}

void ReconcileResultsPresenter::repairSafeIssues()
{
    if (m_isRepairing)
        return;
    QList<ReconcileIssue> safe;
    for (const ReconcileIssue &issue : m_coordinator.issues()) {
        if (issue.canAutoRepair)
            safe.append(issue);
    }
    if (safe.isEmpty())
        return;
    // Set before the status is cleared, because clearing it emits changed and listeners then read
    // isRepairing.
    m_isRepairing = true;
    setRepairResult(QString());
    begin();
    Library *library = &m_library;
    QPointer<ReconcileResultsPresenter> self(this);
    WorkPool::run([library, safe] {
        // The backup comes before the first repair, so it holds the state the batch started from.
        BackupManager::backupOnLaunch(*library);
        QList<QUuid> repaired;
        for (const ReconcileIssue &issue : safe) {
            if (ReconcileRepair::repairIssue(*library, issue) == ReconcileRepair::Outcome::Repaired)
                repaired.append(issue.id);
        }
        return repaired;
    }).then(qApp, [self](const QList<QUuid> &repaired) {
        if (!self)
            return;
        // The list is read afresh and filtered by id, so changes made to it while the worker ran
        // are kept. Issues whose repair did not succeed stay listed.
        QList<ReconcileIssue> rest = self->m_coordinator.issues();
        rest.removeIf([&](const ReconcileIssue &issue) { return repaired.contains(issue.id); });
        self->m_coordinator.setIssues(rest);
        // Cleared before setRepairResult, whose changed signal makes listeners read the flag
        // again.
        self->m_isRepairing = false;
        self->setRepairResult(repaired.isEmpty() ? QStringLiteral("no safe repairs were applied")
                                                 : repairedText(int(repaired.size())));
        self->rescan();
        self->end();
    });
}

void ReconcileResultsPresenter::locateMissingFile(const ReconcileIssue &issue)
{
    locate(issue, Kind::Missing);
}

void ReconcileResultsPresenter::locateOrphanedFile(const ReconcileIssue &issue)
{
    if (issue.filename.isEmpty())
        return;
    locate(issue, Kind::Orphaned);
}

void ReconcileResultsPresenter::locate(const ReconcileIssue &issue, Kind kind)
{
    setRepairResult(searchingText());
    // The name may later be joined to the library folder to form a target path, so one that is not
    // a single component stops here, before any search.
    if (!ListedName::isSingleComponent(issue.filename) || !claim(issue.id))
        return;
    begin();
    QPointer<ReconcileResultsPresenter> self(this);
    // Locator, folder and issue are copied into the job, so replacing the locator meanwhile does
    // not affect a search under way.
    WorkPool::run([locator = m_locate, folder = QDir::cleanPath(m_library.folder()), issue] {
        Found found;
        found.candidates = locator(issue.sourceURL, issue.filename);
        // The locator finds by name only, so a lone copy elsewhere is moved in unasked only when
        // the file itself names the issue's address.
        if (found.candidates.size() == 1 && !issue.sourceURL.isEmpty()
            && standardFolder(found.candidates.first()) != folder) {
            auto reading = MetadataTagger::readEmbeddedSourceURL(found.candidates.first());
            // Blocks the worker, not the GUI thread. The count is checked next because result()
            // needs a future that holds a result.
            reading.waitForFinished();
            if (reading.resultCount() > 0) {
                const auto embedded = reading.result();
                found.loneMatchesAddress = embedded && embedded->url == issue.sourceURL;
            }
        }
        return found;
    }).then(qApp, [self, issue, kind](const Found &found) {
        if (self)
            self->useFound(issue, kind, found);
    });
}

// Goes straight on with a lone candidate that is in the library folder or carries the issue's
// address; otherwise asks through the panel. Expects the claim and count taken by locate, and
// either passes them on or gives them up before asking.
void ReconcileResultsPresenter::useFound(const ReconcileIssue &issue, Kind kind, const Found &found)
{
    const QString folder = QDir::cleanPath(m_library.folder());
    // Called only before this method returns, so it can hold a bare `this`; the panel's callback
    // comes later and needs the QPointer.
    const auto proceed = [this, issue, kind](const QString &chosen) {
        if (kind == Kind::Missing)
            finishMissing(issue, chosen);
        else
            restoreAndRepair(issue, chosen);
    };
    if (found.candidates.size() == 1
        && (found.loneMatchesAddress || standardFolder(found.candidates.first()) == folder)) {
        proceed(found.candidates.first());
        return;
    }
    Panel panel;
    if (!found.candidates.isEmpty()) {
        panel.title = QStringLiteral("Multiple copies found");
        panel.message = kind == Kind::Missing
            ? QStringLiteral("Found %1 files named %2. Choose the right one.").arg(found.candidates.size()).arg(quoted(issue.filename))
            : QStringLiteral("Found %1 files related to %2. Choose the right one to restore and repair.")
                  .arg(found.candidates.size())
                  .arg(quoted(issue.filename));
        // Candidates come best first, so the panel opens in the folder of the best one.
        panel.directory = QFileInfo(found.candidates.first()).absolutePath();
    } else {
        panel.title = QStringLiteral("Locate ") + quoted(issue.filename);
        panel.message = kind == Kind::Missing
            ? QStringLiteral("This computer couldn't find this file. Navigate to it — it will be moved back to your library folder.")
            : QStringLiteral("Pick the file to restore into your Corvantis library and recreate its CSV row.");
        panel.directory = folder;
    }
    // A cancelled panel calls nothing: the claim and the running count end here and now, and a
    // later answer finds the operation still valid.
    release(issue.id);
    end();
    QPointer<ReconcileResultsPresenter> self(this);
    m_choose(panel, [self, issue, kind](const QString &path) {
        // Another operation may have claimed the issue while the panel was open; the answer is
        // then dropped, as is an empty path.
        if (!self || path.isEmpty() || !self->claim(issue.id))
            return;
        self->begin();
        if (kind == Kind::Missing)
            self->finishMissing(issue, path);
        else
            self->restoreAndRepair(issue, path);
    });
}

namespace {

// What became of a move and its log step, worked out on the worker that ran both.
struct Settled
{
    enum class How { Done, TargetExists, MoveFailed, NotWritten };
    How how = How::Done;
    QString error;
};

// Moves `chosen` to `target` unless it is already there; none when it is in place.
std::optional<Settled> moveIn(std::optional<NoReplaceMove> &move, const QString &chosen, const QString &target,
                              const NoReplaceMove::Rename &rename)
{
    // Paths are compared cleaned, so "/lib/./a.mp4" and "/lib/a.mp4" count as the same file and no
    // move is tried.
    if (QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()) == QDir::cleanPath(target))
        return std::nullopt;
    // Built in the caller's optional: if it is still filled after this function returns none, a
    // move took place and the caller must commit or undo it.
    move.emplace(chosen, target, rename);
    switch (move->run()) {
    case NoReplaceMove::Result::Moved:
        return std::nullopt;
    case NoReplaceMove::Result::TargetExists:
        move.reset();
        return Settled{Settled::How::TargetExists, {}};
    case NoReplaceMove::Result::Failed:
        break;
    }
    // The error text is taken before reset destroys the move that holds it.
    Settled failed{Settled::How::MoveFailed, move->errorString()};
    move.reset();
    return failed;
}

// The status line after a move and its log step, from the texts of the operation; none leaves
// the line as it is.
std::optional<QString> statusAfter(const Settled &settled, const std::optional<QString> &done,
                                   const QString &targetExists, const QString &notWritten)
{
    switch (settled.how) {
    case Settled::How::Done:
        return done;
    case Settled::How::TargetExists:
        return targetExists;
    case Settled::How::MoveFailed:
        return QStringLiteral("couldn't move file into library: ") + settled.error;
    case Settled::How::NotWritten:
        return notWritten;
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return std::nullopt;
}

} // namespace

// Brings the chosen file into the library and points the issue's log row at its name. The caller
// must hold the claim and have called begin; settle gives both back.
void ReconcileResultsPresenter::finishMissing(const ReconcileIssue &issue, const QString &chosen)
{
    const QString newName = QFileInfo(chosen).fileName();
    // With library "/lib", a chosen "/tmp/b.mp4" gets the target "/lib/b.mp4", while "/lib/b.mp4"
    // is its own target and is not moved.
    const QString folder = QDir::cleanPath(m_library.folder());
    // A file chosen elsewhere comes in under its own name; one already in the folder stays put.
    const QString target = standardFolder(chosen) == folder ? chosen : QDir(folder).filePath(newName);
    Library *library = &m_library;
    QPointer<ReconcileResultsPresenter> self(this);
    // The move, the log step and any undo run together, so the file never ends half moved even
    // when the sheet closes meanwhile.
    WorkPool::run([library, issue, chosen, target, newName, rename = m_rename] {
        std::optional<NoReplaceMove> move;
        if (auto failed = moveIn(move, chosen, target, rename))
            return *failed;
        // Under an unchanged name the row already fits, so the log is not written and the step
        // counts as done.
        const auto step = newName == issue.filename
            ? ReconcileRepair::LogStep::AlreadyThere
            : ReconcileRepair::renameLoggedFile(*library, issue.videoId, issue.filename, newName);
        // Without the log change the moved file would sit in the library under a name its row does
        // not know, so the move is taken back.
        if (step == ReconcileRepair::LogStep::NotWritten) {
            if (move)
                move->undo();
            return Settled{Settled::How::NotWritten, {}};
        }
        if (move)
            move->commit();
        return Settled{};
    }).then(qApp, [self, id = issue.id, newName](const Settled &settled) {
        if (!self)
            return;
        // A found file keeps the status line as the search left it.
        self->settle(id, settled.how == Settled::How::Done,
                     statusAfter(settled, {}, QStringLiteral("couldn't move file into library: %1 already exists in library").arg(newName),
                                 QStringLiteral("found file, but couldn't update its CSV row")));
    });
}

// Unlike finishMissing, the file takes the issue's name, not its own: a chosen "x.mp4" for the
// issue "a.mp4" lands as "a.mp4", which the new row needs. Also entered with the claim and count
// held.
void ReconcileResultsPresenter::restoreAndRepair(const ReconcileIssue &issue, const QString &chosen)
{
    const QString target = QDir(m_library.folder()).filePath(issue.filename);
    // Only this copy is marked as repairable; the coordinator's issue keeps its own flag.
    ReconcileIssue safe = issue;
    safe.canAutoRepair = true;
    Library *library = &m_library;
    QPointer<ReconcileResultsPresenter> self(this);
    WorkPool::run([library, safe, chosen, target, rename = m_rename] {
        std::optional<NoReplaceMove> move;
        if (auto failed = moveIn(move, chosen, target, rename))
            return *failed;
        const auto row = ReconcileRepair::prepare(*library, safe);
        // The empty check comes first, as `row` may only be dereferenced when prepare gave one.
        // Either failure undoes the move.
        if (!row || !ReconcileRepair::written(ReconcileRepair::appendUnlessLogged(*library, *row))) {
            if (move)
                move->undo();
            return Settled{Settled::How::NotWritten, {}};
        }
        // The row stands, so the source of a copy may go before the (slow) tagging.
        if (move)
            move->commit();
        ReconcileRepair::tag(*library, *row);
        return Settled{};
    }).then(qApp, [self, id = issue.id, filename = issue.filename](const Settled &settled) {
        if (!self)
            return;
        self->settle(id, settled.how == Settled::How::Done,
                     statusAfter(settled, QStringLiteral("located file and repaired metadata"),
                                 QStringLiteral("couldn't restore: %1 already exists in library").arg(filename),
                                 QStringLiteral("found file, but couldn't create matching CSV row")));
    });
}

// The claim goes first and end comes last, so whoever hears idle finds the issue list and the
// status line already final. An empty `status` keeps the present text, while an empty string
// inside it would clear the line.
void ReconcileResultsPresenter::settle(const QUuid &id, bool done, const std::optional<QString> &status)
{
    release(id);
    if (done)
        removeIssue(id);
    if (status)
        setRepairResult(*status);
    if (done)
        rescan();
    end();
}
