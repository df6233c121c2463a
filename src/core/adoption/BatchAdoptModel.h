#pragma once

#include "core/adoption/AdoptionReceipt.h"
#include "core/adoption/BatchItem.h"
#include "core/adoption/BatchRename.h"
#include "core/adoption/VideoIdAdoption.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QThreadPool>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class Library;

// The state and the long work of one batch adoption sheet: the outside files it was opened with,
// one BatchItem per file (one row each, with a change signal per row), the offline flag of the
// connectivity probe and the scan that classifies the files, matches them against the library
// and confirms their video ids and stock titles, one step, one file and one request at a time.
//
// Lives on the GUI thread, where every item changes; the log and metadata reads, the media
// processor and the network waits run off it, and nothing here waits for them. The sheet's dialog
// creates it with the library the application owns and shows it; the model outlives the dialog,
// since closing the sheet stops neither a scan nor a run: once the dialog calls releaseWhenIdle()
// the model deletes itself when its work has ended.
class BatchAdoptModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchAdoptModel)

public:
    enum Role {
        StatusTextRole = Qt::UserRole + 1, // displayStatus()
        CanAdoptRole,                      // canAdopt()
    };

    // `files` are paths of the media files in the order given; none is read before start().
    BatchAdoptModel(const QStringList &files, Library &library, QObject *parent = nullptr);
    ~BatchAdoptModel() override;

    const QStringList &files() const { return m_files; }
    const QList<BatchItem> &items() const { return m_items; }
    bool isScanning() const { return m_isScanning; }
    bool isOffline() const { return m_isOffline; }
    // Whether a scan or a look-up is still running.
    bool isBusy() const { return m_busy > 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // The file name (display), the tick (check state), the status line and whether it can be
    // adopted.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The tick, only on items that can be adopted; it changes nothing else.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What the sheet runs when it is shown: the probe, which sets the offline flag, then the scan.
    QFuture<void> start();
    // True when the connectivity endpoint answers 204 within its limit.
    QFuture<bool> checkConnectivity();
    // Builds the items anew and settles them: log matching, video-id look-ups, embedded source
    // addresses (then matching and look-ups once more), audio tags, stock titles, the last pass.
    QFuture<void> scanFiles();
    // Matches every item against the download log and the original-source store; an unreadable
    // log changes nothing. The single-file hand-off runs it again when its sheet closes.
    QFuture<void> checkCSVLog();
    // Confirms each candidate's video id by its title, one at a time with a pause after each,
    // then moves the items still open without an id in their name to "needs URL".
    QFuture<void> checkYouTubeIds();
    // Reads the source address embedded in each file not yet known, as many files at once as the
    // machine has cores (each read is a media-processor run); true when any file had one.
    QFuture<bool> recoverYouTubeIdsFromEmbeddedMetadata();
    // The files that step has read and the number it reads; both 0 before it starts.
    int embeddedReadsDone() const { return m_embeddedReadsDone; }
    int embeddedReadsTotal() const { return m_embeddedReadsTotal; }

    // Publishes a whole list of items at once, as the scan does when it has built them.
    void installItems(QList<BatchItem> items);
    // Changes one item in place (the adoption run, the single-file hand-off); its row is
    // announced when the item changed.
    void updateItem(int row, const std::function<void(BatchItem &)> &change);

    // The pause after each video-title look-up, kept by the platform's rate limits (0.5 s).
    void setLookupPause(std::chrono::milliseconds pause) { m_lookupPause = pause; }

    // The sheet's dialog is gone: delete this model as soon as no work is left (at once when idle).
    void releaseWhenIdle();

    // --- The adoption run ----------------------------------------------------------------------

    bool isProcessing() const { return m_isProcessing; }
    int processedCount() const { return m_processedCount; }
    // How many items the last run took, fixed when it started.
    int runSize() const { return m_runSize; }
    // The sheet's result line: the run's summary or the renaming's count, the last writer winning.
    const QString &receiptStatus() const { return m_receiptStatus; }

    // Adopts every ticked item that can be adopted, one after another in list order, by the
    // routine of its kind, marks each adopted or failed, and writes the run's receipt. The
    // library folder is taken once at the start; every write runs off this thread.
    QFuture<void> adoptSelected();
    // The pause after each adopted item (0.2 s).
    void setAdoptionPause(std::chrono::milliseconds pause) { m_adoptionPause = pause; }
    // How long the download engine may take to describe one video.
    void setEngineTimeLimit(std::chrono::milliseconds limit) { m_engineTimeLimit = limit; }

    // --- Renaming ------------------------------------------------------------------------------

    const QList<BatchRename::RenameCandidate> &renameCandidates() const { return m_renameCandidates; }
    // Builds the preview's rows anew from the items.
    void prepareRenamePreview();
    // The preview's tick of one row.
    void setRenameSelected(int row, bool selected);
    // Renames the ticked files; the result line counts them when any was renamed.
    void applyRenameSelections();

Q_SIGNALS:
    void itemChanged(int row);
    void scanningChanged(bool scanning);
    void offlineChanged(bool offline);
    // The last running piece of work ended.
    void idle();
    void processingChanged(bool processing);
    void processedCountChanged(int count);
    void receiptStatusChanged(const QString &status);
    void renameCandidatesChanged();
    // Another file's embedded address was read (or the step started).
    void embeddedReadProgress(int done, int total);

private:
    struct Candidate
    {
        QUuid item;
        QString videoId;
    };

    int rowOf(const QUuid &id) const;
    // Applies `change` to the item when it is still in the list (and, with `unlessAdopted`, not
    // adopted or failed). True when it was there to change.
    bool changeItem(const QUuid &id, const std::function<void(BatchItem &)> &change,
                    bool unlessAdopted = true);
    void setScanning(bool scanning);
    void setOffline(bool offline);

    QFuture<void> lookUpCandidate(const Candidate &candidate);
    void applyTitle(const Candidate &candidate, const std::optional<QString> &title);
    void closeOpenItems();
    // Applies one file's embedded address; true when it had one.
    bool applyEmbeddedAddress(const QUuid &id, const std::optional<QString> &address);
    void setEmbeddedReads(int done, int total);
    QFuture<void> readAudioTags();
    QFuture<void> fetchStockTitles();
    void settleUnknownImages();
    void skipUnadoptableNames();
    QFuture<void> pause();
    QFuture<void> pause(std::chrono::milliseconds length);

    struct AdoptionRun;
    QFuture<void> adoptNext(std::shared_ptr<AdoptionRun> run);
    QFuture<bool> adoptOne(const QString &libraryFolder, const BatchItem &item);
    void finishRun(const std::shared_ptr<AdoptionRun> &run);
    void setReceiptStatus(const QString &status);

    // Counts running work, so that a released model goes only once everything has ended.
    template <typename T>
    QFuture<T> tracked(QFuture<T> work);
    void beginWork();
    void endWork();

    QStringList m_files;
    Library &m_library;
    QNetworkAccessManager m_network;
    QList<BatchItem> m_items;
    // Where each item stands in m_items; the list changes order only when it is built anew.
    QHash<QUuid, int> m_rows;
    bool m_isScanning = false;
    bool m_isOffline = false;
    std::chrono::milliseconds m_lookupPause{500};
    int m_busy = 0;
    int m_embeddedReadsDone = 0;
    int m_embeddedReadsTotal = 0;
    // The media-processor runs of the embedded-address step; bounded by the cores.
    QThreadPool m_processPool;
    bool m_released = false;
    bool m_isProcessing = false;
    int m_processedCount = 0;
    int m_runSize = 0;
    QString m_receiptStatus;
    std::chrono::milliseconds m_adoptionPause{200};
    std::chrono::milliseconds m_engineTimeLimit = VideoIdAdoption::defaultTimeLimit;
    QList<BatchRename::RenameCandidate> m_renameCandidates;
};
