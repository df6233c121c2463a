#pragma once

#include "core/stats/NoReplaceMove.h"
#include "core/stats/ReconcileIssue.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class Library;
class LibraryWatcher;
class ReconcileCoordinator;

// The state and actions of the reconcile results sheet: the status line, the batch flag, and the
// repair, locate and restore operations over the coordinator's issues. The work (the locator, tag
// reads, the log, tagging, the backup) runs on the thread pool; results are applied on the GUI
// thread. A repair running for an issue is not started again until it ends.
//
// Created by the sheet for one presentation, so its state starts empty each time; GUI thread.
class ReconcileResultsPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReconcileResultsPresenter)

public:
    // The open panel: its title, message and starting folder. The answer comes through the
    // callback; a cancelled panel calls nothing.
    struct Panel
    {
        QString title;
        QString message;
        QString directory;
    };
    using Chooser = std::function<void(const Panel &panel, std::function<void(const QString &path)> onChosen)>;
    // Candidate files for a source address and file name, best first. Runs on a worker thread.
    using Locator = std::function<QStringList(const QString &url, const QString &filename)>;

    ReconcileResultsPresenter(ReconcileCoordinator &coordinator, Library &library, LibraryWatcher &watcher,
                          QObject *parent = nullptr);
    ~ReconcileResultsPresenter() override;

    bool isRepairing() const { return m_isRepairing; }
    QString repairResult() const { return m_repairResult; }
    ReconcileCoordinator &coordinator() const { return m_coordinator; }

    void setChooser(Chooser chooser) { m_choose = std::move(chooser); }
    void setLocator(Locator locator) { m_locate = std::move(locator); }
    void setRename(NoReplaceMove::Rename rename) { m_rename = std::move(rename); }

    // The row's "repair": on success the issue goes and the status reads "repaired 1 issue".
    void repairRow(const ReconcileIssue &issue);
    // Backs up the log and the store, then repairs every safe issue one after another.
    void repairSafeIssues();
    void locateMissingFile(const ReconcileIssue &issue);
    void locateOrphanedFile(const ReconcileIssue &issue);

    // Whether no operation of this presenter is still running (tests wait for it).
    bool isIdle() const { return m_running == 0; }

    static QString searchingText() { return QStringLiteral("searching mounted volumes..."); }

Q_SIGNALS:
    void changed();
    void idle();

private:
    struct Found;
    enum class Kind { Missing, Orphaned };
    void locate(const ReconcileIssue &issue, Kind kind);
    void useFound(const ReconcileIssue &issue, Kind kind, const Found &found);
    void finishMissing(const ReconcileIssue &issue, const QString &chosen);
    void restoreAndRepair(const ReconcileIssue &issue, const QString &chosen);
    void setRepairResult(const QString &text);
    // Ends a locate: a settled issue goes and the library is rescanned; the status line shows
    // `status` when there is one.
    void settle(const QUuid &id, bool done, const std::optional<QString> &status);
    void removeIssue(const QUuid &id);
    void rescan();
    void begin() { ++m_running; }
    void end();
    bool claim(const QUuid &id);
    void release(const QUuid &id) { m_busy.remove(id); }

    ReconcileCoordinator &m_coordinator;
    Library &m_library;
    LibraryWatcher &m_watcher;
    Chooser m_choose;
    Locator m_locate;
    NoReplaceMove::Rename m_rename = &NoReplaceMove::renameNoReplace;
    bool m_isRepairing = false;
    QString m_repairResult;
    QSet<QUuid> m_busy;
    int m_running = 0;
};
