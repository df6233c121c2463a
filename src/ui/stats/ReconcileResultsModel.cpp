/*
 * Repairs the coordinator's reconcile issues, one at a time or all the automatic ones together,
 * and finds files for issues whose file is missing or has no row. The slow steps run on worker
 * threads and their continuations return to this object, which alone updates the issue list and
 * the result text. Work on a single issue holds a claim on its id, and every operation pairs
 * begin() with end(), so idle() comes when the last one finishes. A search goes from locate()
 * through useFound(), perhaps by way of a file panel, to finishMissing() or restoreAndRepair(),
 * which undo their file move when the log cannot be written.
 */
#include "ReconcileResultsModel.h"

#include "media/BackupManager.h"
#include "media/LibraryWatcher.h"
#include "media/MetadataTagger.h"
#include "media/SpotlightLocator.h"
#include "records/Library.h"
#include "stats/ReconcileCoordinator.h"
#include "stats/ReconcileRepair.h"
#include "widgets/FileDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Folders are compared as text, so both sides must be cleaned the same way: "/lib/sub/../a.mp4"
// gives "/lib", which equals a cleaned library folder.
QString standardFolder(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// 1 gives "repaired 1 issue", 3 gives "repaired 3 issues".
QString repairedText(int count)
{
    return QStringLiteral("repaired %1 issue%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// What a search gave: the candidates, and whether a lone candidate outside the library carries
// the issue's address (then it is taken without asking).
struct ReconcileResultsModel::Found
{
    QStringList candidates;
    // Stays false for a lone candidate already in the library folder, which useFound() accepts by
    // its folder instead.
    bool loneMatchesAddress = false;
};

ReconcileResultsModel::ReconcileResultsModel(ReconcileCoordinator &coordinator, Library &library,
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
    // The folder is copied in, because locate() runs this function on a worker thread.
    m_locate = [folder = library.folder()](const QString &url, const QString &filename) {
        return SpotlightLocator::find(url, filename, SpotlightLocator::systemEnvironment(folder));
    };
}

ReconcileResultsModel::~ReconcileResultsModel() = default;

void ReconcileResultsModel::setRepairResult(const QString &text)
{
    m_repairResult = text;
    Q_EMIT changed();
}

// Filters the list as it is now and hands it back whole; an id no longer listed changes nothing.
void ReconcileResultsModel::removeIssue(const QUuid &id)
{
    QList<ReconcileIssue> rest = m_coordinator.issues();
    rest.removeIf([&](const ReconcileIssue &issue) { return issue.id == id; });
    m_coordinator.setIssues(rest);
}

void ReconcileResultsModel::rescan()
{
    m_watcher.scan();
}

// Must come last in an operation, after its list and text updates, so that a listener to idle()
// sees the final state. With two operations running, the first end() only lowers the count to 1.
void ReconcileResultsModel::end()
{
    if (--m_running == 0)
        Q_EMIT idle();
}

// False means another operation holds the issue, and the caller must return without begin() or
// release(). After true, each way out has to release the id, or the issue could not be worked on
// again.
bool ReconcileResultsModel::claim(const QUuid &id)
{
    if (m_busy.contains(id))
        return false;
    m_busy.insert(id);
    return true;
}

void ReconcileResultsModel::repairRow(const ReconcileIssue &issue)
{
    if (!claim(issue.id))
        return;
    begin();
    // The worker is given the library itself and not this object, which may be destroyed while it
    // runs; the library has to outlive the worker.
    Library *library = &m_library;
    QtConcurrent::run([library, issue] { return ReconcileRepair::repairIssue(*library, issue); })
        .then(this, [this, id = issue.id](ReconcileRepair::Outcome outcome) {
            release(id);
            // Any other outcome leaves the issue listed and the result text as it was.
            if (outcome == ReconcileRepair::Outcome::Repaired) {
                removeIssue(id);
                setRepairResult(repairedText(1));
                rescan();
            }
            end();
        });
}

void ReconcileResultsModel::repairSafeIssues()
{
    if (m_isRepairing)
        return;
    // The batch is fixed here: issues that turn up while it runs wait for another call.
    QList<ReconcileIssue> safe;
    for (const ReconcileIssue &issue : m_coordinator.issues()) {
        if (issue.canAutoRepair)
            safe.append(issue);
    }
    if (safe.isEmpty())
        return;
    // Set before setRepairResult() emits changed(), so a slot that asks for a batch again is
    // turned away above.
    m_isRepairing = true;
    setRepairResult(QString());
    begin();
    Library *library = &m_library;
    QtConcurrent::run([library, safe] {
        // Asked for before the first repair, so that whatever it copies predates this batch.
        BackupManager::backupOnLaunch(*library);
        QList<QUuid> repaired;
        for (const ReconcileIssue &issue : safe) {
            if (ReconcileRepair::repairIssue(*library, issue) == ReconcileRepair::Outcome::Repaired)
                repaired.append(issue.id);
        }
        return repaired;
    }).then(this, [this](const QList<QUuid> &repaired) {
        // Read afresh and not taken from the start of the batch, so that changes made to the list
        // meanwhile are kept.
        QList<ReconcileIssue> rest = m_coordinator.issues();
        rest.removeIf([&](const ReconcileIssue &issue) { return repaired.contains(issue.id); });
        m_coordinator.setIssues(rest);
        // Cleared before the result text is announced, so a listener to that change may start the
        // next batch.
        m_isRepairing = false;
        setRepairResult(repaired.isEmpty() ? QStringLiteral("no safe repairs were applied")
                                           : repairedText(int(repaired.size())));
        rescan();
        end();
    });
}

void ReconcileResultsModel::locateMissingFile(const ReconcileIssue &issue)
{
    locate(issue, Kind::Missing);
}

void ReconcileResultsModel::locateOrphanedFile(const ReconcileIssue &issue)
{
    // restoreAndRepair() builds its target from this name, and an empty one would lead to the
    // library folder itself.
    if (issue.filename.isEmpty())
        return;
    locate(issue, Kind::Orphaned);
}

void ReconcileResultsModel::locate(const ReconcileIssue &issue, Kind kind)
{
    setRepairResult(searchingText());
    // The name is checked before the claim is taken, so a refused name leaves no id marked busy.
    if (!ReconcileRepair::isBareFilename(issue.filename) || !claim(issue.id))
        return;
    begin();
    QtConcurrent::run([locator = m_locate, folder = QDir::cleanPath(m_library.folder()), issue] {
        Found found;
        found.candidates = locator(issue.sourceURL, issue.filename);
        // The locator finds by name only, so a lone copy elsewhere is moved in unasked only when
        // the file itself names the issue's address.
        if (found.candidates.size() == 1 && !issue.sourceURL.isEmpty()
            && standardFolder(found.candidates.first()) != folder) {
            // Waiting blocks only this worker. The count is checked because a reading that ended
            // without a result has nothing for result() to return.
            auto reading = MetadataTagger::readEmbeddedSourceURL(found.candidates.first());
            reading.waitForFinished();
            if (reading.resultCount() > 0) {
                const auto embedded = reading.result();
                found.loneMatchesAddress = embedded && embedded->url == issue.sourceURL;
            }
        }
        return found;
    }).then(this, [this, issue, kind](const Found &found) { useFound(issue, kind, found); });
}

void ReconcileResultsModel::useFound(const ReconcileIssue &issue, Kind kind, const Found &found)
{
    const QString folder = QDir::cleanPath(m_library.folder());
    // Captures a bare this, so whoever calls it later must first make sure the model still exists,
    // as the panel's answer does below.
    const auto proceed = [this, issue, kind](const QString &chosen) {
        if (kind == Kind::Missing)
            finishMissing(issue, chosen);
        else
            restoreAndRepair(issue, chosen);
    };
    // Only a single candidate is taken unasked, and only from the library folder or with a
    // matching address; everything else goes to the panel.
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
    QPointer<ReconcileResultsModel> self(this);
    // The panel may answer after the model is gone or after another operation has claimed the
    // issue, so both are checked again before the work is counted anew.
    m_choose(panel, [self, issue, proceed](const QString &path) {
        if (!self || path.isEmpty() || !self->claim(issue.id))
            return;
        self->begin();
        proceed(path);
    });
}

// The file keeps the name it was found under and the log follows it: for a missing "a.mp4" found
// elsewhere as "a-1.mp4", the file moves in as "a-1.mp4" and the row is renamed to match.
void ReconcileResultsModel::finishMissing(const ReconcileIssue &issue, const QString &chosen)
{
    const QString newName = QFileInfo(chosen).fileName();
    const QString folder = QDir::cleanPath(m_library.folder());
    // Stays empty when the file is already in the library folder, so there is nothing to commit or
    // undo. It is shared so that the move lives on until the log step has answered.
    auto move = std::make_shared<std::optional<NoReplaceMove>>();
    if (standardFolder(chosen) != folder) {
        move->emplace(chosen, QDir(folder).filePath(newName), m_rename);
        const auto result = (**move).run();
        if (result != NoReplaceMove::Result::Moved) {
            const QString why = result == NoReplaceMove::Result::TargetExists
                ? QStringLiteral("%1 already exists in library").arg(newName)
                : (**move).errorString();
            setRepairResult(QStringLiteral("couldn't move file into library: ") + why);
            release(issue.id);
            end();
            return;
        }
    }
    Library *library = &m_library;
    QtConcurrent::run([library, issue, newName] {
        if (newName == issue.filename)
            return ReconcileRepair::LogStep::AlreadyThere;
        return ReconcileRepair::renameLoggedFile(*library, issue.videoId, issue.filename, newName);
    }).then(this, [this, issue, move](ReconcileRepair::LogStep step) {
        release(issue.id);
        // The move is settled only once the log's answer is known: undone when the row was not
        // written, so file and log still agree, and committed otherwise.
        if (step == ReconcileRepair::LogStep::NotWritten) {
            if (*move)
                (**move).undo();
            setRepairResult(QStringLiteral("found file, but couldn't update its CSV row"));
        } else {
            if (*move)
                (**move).commit();
            removeIssue(issue.id);
            rescan();
        }
        end();
    });
}

// Here the log has no row to follow, so the file takes the issue's name, the reverse of
// finishMissing().
void ReconcileResultsModel::restoreAndRepair(const ReconcileIssue &issue, const QString &chosen)
{
    const QString target = QDir(m_library.folder()).filePath(issue.filename);
    auto move = std::make_shared<std::optional<NoReplaceMove>>();
    // Compares whole paths and not just folders: a file already in the library under another name
    // still has to be moved to the target name.
    if (QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()) != QDir::cleanPath(target)) {
        move->emplace(chosen, target, m_rename);
        const auto result = (**move).run();
        if (result != NoReplaceMove::Result::Moved) {
            setRepairResult(result == NoReplaceMove::Result::TargetExists
                                ? QStringLiteral("couldn't restore: %1 already exists in library").arg(issue.filename)
                                : QStringLiteral("couldn't move file into library: ") + (**move).errorString());
            release(issue.id);
            end();
            return;
        }
    }
    // The flag is raised on a copy for prepare(); the coordinator's issue keeps its own value.
    ReconcileIssue safe = issue;
    safe.canAutoRepair = true;
    Library *library = &m_library;
    QtConcurrent::run([library, safe, move] {
        const auto row = ReconcileRepair::prepare(*library, safe);
        // Both failures return before commit(), so the continuation can still undo the move; once
        // the row is written the answer is true.
        if (!row)
            return false;
        if (!ReconcileRepair::written(ReconcileRepair::appendUnlessLogged(*library, *row)))
            return false;
        // The row stands, so the source of a copy may go before the (slow) tagging.
        if (*move)
            (**move).commit();
        ReconcileRepair::tag(*library, *row);
        return true;
    }).then(this, [this, issue, move](bool repaired) {
        release(issue.id);
        if (repaired) {
            removeIssue(issue.id);
            setRepairResult(QStringLiteral("located file and repaired metadata"));
            rescan();
        } else {
            if (*move)
                (**move).undo();
            setRepairResult(QStringLiteral("found file, but couldn't create matching CSV row"));
        }
        end();
    });
}
