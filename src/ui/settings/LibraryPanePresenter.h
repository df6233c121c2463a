#pragma once

#include "core/adoption/UntrackedScan.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;
class LibraryPaneBackend;
namespace LibraryMove {
struct Result;
}

// The state and actions of the settings window's Library pane, without widgets: the folder in
// force and the reset to the default, the recent libraries, the rebuild row, the file location
// mode and the untracked-clips scan with its result. The settings keys stay the truth: a write
// made elsewhere (the folder, the recent list, the mode) shows at once through changed().
//
// GUI thread. Made by the pane's widget, which owns it; the backend and the settings outlive it.
// The untracked scan runs on the thread pool; its result is dropped if the presenter is gone.
class LibraryPanePresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryPanePresenter)

public:
    static constexpr QLatin1String externalFriendly{"externalFriendly"};
    static constexpr QLatin1String strictLocal{"strictLocal"};

    LibraryPanePresenter(LibraryPaneBackend &backend, Defaults &defaults, QObject *parent = nullptr);

    // --- What the pane shows ------------------------------------------------------------------

    // The folder in force, the home folder shown as "~".
    QString folderText() const;
    // Whether a folder of the user's own is stored (even the default one, spelled out).
    bool canReset() const;
    std::optional<QString> moveStatus() const { return m_moveStatus; }
    QStringList recentFolders() const;
    QStringList recentFoldersExcludingCurrent() const;
    // A recent folder as its button reads.
    static QString shownPath(const QString &path);

    bool rebuildFlashed() const { return m_rebuildFlashed; }
    std::optional<QString> rebuildError() const { return m_rebuildError; }
    QString rebuildExplanation() const;

    QString locationMode() const;
    bool isStrictLocal() const;
    QString locationModeExplanation() const;

    bool isScanningUntracked() const { return m_scanning; }
    const std::optional<UntrackedScanResults> &untrackedResults() const { return m_untracked; }

    // --- Actions ------------------------------------------------------------------------------

    // Back to the default folder through the library's folder writer; moves no file and keeps
    // the recent list.
    void resetToDefault();
    void addToRecent(const QString &folder);
    // The folder the "change" dialog returned: nothing when it is the folder in force; the join
    // question when it holds a library; the move question when the current folder holds
    // anything; otherwise a switch.
    void pickFolder(const QString &chosen);
    // Makes `folder` the library, recording the folder left in the recent list, then folds the
    // new library's conflict copies in on a worker.
    void switchFolder(const QString &folder);
    // Moves the current library's contents into `folder` on a worker; see LibraryMove.
    void moveFiles(const QString &folder);
    // Counts the rows a rebuild would add; with any, asks first (the rebuild question), since the
    // master log also holds the rows of the other libraries, whose files are elsewhere.
    void rebuildFromMaster();

    // --- The questions -------------------------------------------------------------------------

    enum class MoveAnswer { Move, JustChangeFolder, Cancel };
    std::optional<QString> pendingURL() const { return m_pendingURL; }
    bool showMoveConfirm() const { return m_showMoveConfirm; }
    bool showJoinConfirm() const { return m_showJoinConfirm; }
    int existingFileCount() const { return m_existingFileCount; }
    int joinEntryCount() const { return m_joinEntryCount; }
    void answerMove(MoveAnswer answer);
    void answerJoin(bool join);
    bool showRebuildConfirm() const { return m_rebuildCount > 0; }
    void answerRebuild(bool rebuild);
    static constexpr QLatin1String moveTitle{"move existing files?"};
    static constexpr QLatin1String joinTitle{"join existing library?"};
    static constexpr QLatin1String rebuildTitle{"add rows from the master log?"};
    // The status line when the folder picked cannot be written (it is not taken).
    static constexpr QLatin1String unwritableText{"this folder cannot be written"};
    QString rebuildMessage() const;
    QString rebuildButtonText() const;
    QString moveMessage() const;
    QString moveButtonText() const;
    QString joinMessage() const;
    // "merged N entries from conflict copies", or nothing for none.
    static std::optional<QString> mergeMessage(int merged);

    // A move, merge or rebuild is running: the folder buttons and "rebuild" wait.
    bool isBusy() const { return m_busy > 0; }
    // How long a successful rebuild highlights its row.
    void setFlashDurationForTesting(int milliseconds) { m_flashMs = milliseconds; }
    // Stores the mode and asks for one rescan when it differs from the stored one.
    void setLocationMode(const QString &mode);
    // Scans `folder` off the GUI thread against the library's entries; the result opens the
    // sheet. Nothing starts while a scan runs or its sheet is up.
    void scanForUntracked(const QString &folder);
    // The sheet's answers: both close it by clearing the result.
    void adoptSelected(const QStringList &files);
    void dismissUntracked();

Q_SIGNALS:
    void changed();
    // The ticked files of the untracked-clips sheet go to the batch adoption sheet.
    void adoptRequested(const QStringList &files);

private:
    // The GUI thread's end of a move: the new folder announced, the message shown.
    void finishMove(const QString &target, const LibraryMove::Result &result);
    // The GUI thread's end of an untracked scan: the results open the sheet.
    void finishUntrackedScan(const UntrackedScanResults &results);
    // Runs the rebuild (or, with `countOnly`, its count) on a worker and shows the outcome.
    void runRebuild(bool countOnly);

    LibraryPaneBackend &m_backend;
    Defaults &m_defaults;
    std::optional<QString> m_moveStatus;
    bool m_rebuildFlashed = false;
    std::optional<QString> m_rebuildError;
    std::optional<QString> m_pendingURL;
    bool m_showMoveConfirm = false;
    bool m_showJoinConfirm = false;
    int m_existingFileCount = 0;
    int m_joinEntryCount = 0;
    int m_rebuildCount = 0;
    int m_busy = 0;
    int m_flashMs = 2500;
    bool m_scanning = false;
    std::optional<UntrackedScanResults> m_untracked;
};
