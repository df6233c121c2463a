#include "core/download/QueueManager.h"

#include "core/download/DownloadPipeline.h"
#include "core/download/DownloadWatchdog.h"
#include "core/download/ImageDownload.h"
#include "core/download/ImageURL.h"
#include "core/download/InFlightDownloads.h"
#include "core/download/PlaylistProbe.h"
#include "core/records/Library.h"
#include "core/tools/BinaryManager.h"

#include <QTimer>

#include <utility>

namespace {

const QString debugScheme = QStringLiteral("debug://");

} // namespace

bool QueueManager::isRunning(const DownloadState &state)
{
    switch (state.kind()) {
    case DownloadState::Kind::FetchingMetadata:
    case DownloadState::Kind::Downloading:
    case DownloadState::Kind::Merging:
    case DownloadState::Kind::Encoding:
        return true;
    case DownloadState::Kind::Idle:
    case DownloadState::Kind::Complete:
    case DownloadState::Kind::Error:
        return false;
    }
    return false;
}

bool QueueManager::isFinished(const DownloadState &state)
{
    return state.kind() == DownloadState::Kind::Complete || state.isError();
}

QueueManager::QueueManager(Library &library, QObject *parent)
    : QueueListSource(parent)
    , m_library(library)
    , m_watchdogLimit(DownloadWatchdog::defaultLimit)
{
    // Downloads held back while the library folder moved start once it stands in its new place.
    connect(&m_library, &Library::movingChanged, this, [this](bool moving) {
        if (moving)
            return;
        for (const auto &start : std::exchange(m_afterMove, {}))
            start();
        processNext();
    });
}

QueueManager::~QueueManager()
{
    // The child of a pipeline that can no longer finish must not run on; its runner lets the
    // step end and then goes.
    if (m_currentPipeline)
        m_currentPipeline->cancelStep();
    // Ending normally, the queue leaves nothing to be offered again.
    if (!m_inFlightPath.isEmpty())
        InFlightDownloads::save(m_inFlightPath, {});
}

void QueueManager::keepInFlightRecord(const QString &path)
{
    m_inFlightPath = path;
    const QList<QueueItem> cut = InFlightDownloads::load(path);
    for (QueueItem item : cut) {
        if (indexOf(item.id) >= 0)
            item.id = QUuid::createUuid();
        item.state = DownloadState::error(endedDuringDownloadText);
        item.statusMessage = endedDuringDownloadText;
        item.progress = 0;
        appendItem(item);
        // Kept in the record until the user acts on it, so a second kill does not lose it.
        m_inFlight.append(item.id);
    }
    setInFlight({}, false);
}

void QueueManager::setInFlight(const QUuid &id, bool inFlight)
{
    if (!id.isNull()) {
        m_inFlight.removeAll(id);
        if (inFlight)
            m_inFlight.append(id);
    }
    // Items that left the list leave the record with them.
    m_inFlight.removeIf([this](const QUuid &kept) { return !item(kept); });
    if (m_inFlightPath.isEmpty())
        return;
    QList<QueueItem> running;
    for (const QUuid &kept : std::as_const(m_inFlight))
        running.append(*item(kept));
    InFlightDownloads::save(m_inFlightPath, running);
}

const QueueItem *QueueManager::item(const QUuid &id) const
{
    const int row = indexOf(id);
    return row < 0 ? nullptr : &m_items.at(row);
}

int QueueManager::indexOf(const QUuid &id) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).id == id)
            return row;
    }
    return -1;
}

void QueueManager::setIntegrityFailed(bool failed)
{
    if (m_integrityFailed == failed)
        return;
    m_integrityFailed = failed;
    Q_EMIT integrityFailedChanged(failed);
}

void QueueManager::enqueue(const QueueItem &item)
{
    appendItem(item);
    processNext();
}

void QueueManager::processNext()
{
    // A download takes its folder when it starts: none starts while the folder moves.
    if (m_currentItemId || m_library.moving())
        return;
    const auto next = std::find_if(m_items.cbegin(), m_items.cend(), [](const QueueItem &item) {
        return item.state.kind() == DownloadState::Kind::Idle;
    });
    if (next == m_items.cend())
        return;
    const QUuid id = next->id;
    // Made current before anything else runs, so a second call at once finds the queue busy.
    const quint64 serial = ++m_pipelineSerial;
    setCurrent(id);
    QTimer::singleShot(0, this, [this, id, serial] {
        // Cancelled before it began: the queue has already moved on.
        if (!isCurrentPipeline(id, serial))
            return;
        // Recorded before it starts, so a kill from here on leaves it to be offered again.
        setInFlight(id, true);
        QFuture<void> pipeline = m_pipeline
            ? m_pipeline(id, [this](const QUuid &itemId, const ItemEdit &edit) { update(itemId, edit); })
            : downloadItem(id, serial);
        const auto ended = [this, id, serial] {
            // A cancelled pipeline has already handed the queue on; its late end changes nothing.
            if (!isCurrentPipeline(id, serial))
                return;
            setInFlight(id, false);
            m_currentPipeline.clear();
            setCurrent(std::nullopt);
            processNext();
        };
        // A pipeline whose future is abandoned has ended too; the queue must not stall on it.
        pipeline.then(this, ended).onCanceled(this, ended);
    });
}

QFuture<void> QueueManager::downloadItem(const QUuid &id, quint64 serial)
{
    // The links outlive neither the queue nor the run: once either is gone they change nothing.
    QPointer<QueueManager> self(this);
    DownloadPipeline::Queue links;
    links.isCurrent = [self, id, serial] { return self && self->isCurrentPipeline(id, serial); };
    links.isListed = [self, id] { return self && self->item(id); };
    links.edit = [self, id](const ItemEdit &edit) {
        if (self)
            self->update(id, edit);
    };
    links.raiseIntegrityAlert = [self] {
        if (self)
            self->setIntegrityFailed(true);
    };
    links.fileFinished = [self](const QUrl &file, const QString &filename, const QString &videoId) {
        if (self)
            self->setMostRecent(file, filename, videoId);
    };
    auto *pipeline = new DownloadPipeline(std::move(links), m_library, m_watchdogLimit, this);
    m_currentPipeline = pipeline;
    return pipeline->start(item(id), m_library.folder());
}

bool QueueManager::isCurrentPipeline(const QUuid &id, quint64 serial) const
{
    return m_currentItemId == id && m_pipelineSerial == serial;
}

void QueueManager::remove(const QUuid &id)
{
    const int row = indexOf(id);
    if (row >= 0 && !isRunning(m_items.at(row).state)) {
        removeAt(row);
        if (m_inFlight.contains(id))
            setInFlight(id, false);
    }
}

void QueueManager::clearFinished()
{
    removeWhere([](const QueueItem &item) { return isFinished(item.state); });
    setInFlight({}, false);
}

void QueueManager::retry(const QUuid &id)
{
    const QueueItem *found = item(id);
    if (!found || !found->state.isError())
        return;
    update(id, [](QueueItem &item) {
        item.state = DownloadState::idle();
        item.progress = 0;
        item.statusMessage = QStringLiteral("Queued (retry)");
        item.title.clear();
        item.fullTitle.clear();
    });
    // Back in the record when it starts again.
    if (m_inFlight.contains(id))
        setInFlight(id, false);
    processNext();
}

void QueueManager::cancelCurrent()
{
    if (m_currentPipeline)
        m_currentPipeline->cancelStep();
    if (m_currentItemId) {
        update(*m_currentItemId, [](QueueItem &item) {
            item.state = DownloadState::error(QStringLiteral("Cancelled"));
            item.statusMessage = QStringLiteral("Cancelled");
        });
        setInFlight(*m_currentItemId, false);
    }
    m_currentPipeline.clear();
    setCurrent(std::nullopt);
    processNext();
}

bool QueueManager::isImageURL(const QString &text)
{
    return ImageURL::isImageURL(text);
}

void QueueManager::downloadImage(const QString &url, const QString &tag)
{
    const std::optional<QueueItem> item = ImageDownload::makeItem(url, tag);
    if (!item)
        return;
    appendItem(*item);
    const auto start = [this, item = *item] {
        auto *download = new ImageDownload(item, m_library.log(), m_library.folder(), m_library.settings(), this);
        connect(download, &ImageDownload::finished, this,
                [this](const QUuid &id, const ImageDownloadOutcome &outcome) {
                    if (outcome.succeeded)
                        setMostRecent(QUrl::fromLocalFile(outcome.filePath), outcome.fileName, outcome.videoId);
                    update(id, [&outcome](QueueItem &item) { outcome.applyTo(item); });
                    setInFlight(id, false);
                });
        setInFlight(item.id, true);
        download->start();
    };
    if (m_library.moving())
        m_afterMove.append(start);
    else
        start();
}

QFuture<std::optional<QList<PlaylistItem>>> QueueManager::checkPlaylist(const QString &url)
{
    return PlaylistProbe::check(BinaryManager::resolvedYtdlpPath(), url);
}

void QueueManager::injectDebugError(const QString &label, const QString &rawError)
{
    clearDebugError(label);
    QueueItem item;
    item.url = debugScheme + label;
    item.quality = QualityChoice::Default;
    item.tag = QStringLiteral("debug");
    // The injected text stands for the engine's words, and is shown as the engine's would be.
    item.state = DownloadState::error(rawError, rawError);
    item.progress = 0;
    item.statusMessage = QStringLiteral("debug injection");
    item.title = label;
    appendItem(item);
}

void QueueManager::clearDebugError(const QString &label)
{
    const QString url = debugScheme + label;
    removeWhere([&url](const QueueItem &item) { return item.url == url; });
}

void QueueManager::clearAllDebugItems()
{
    removeWhere([](const QueueItem &item) { return item.url.startsWith(debugScheme); });
}

void QueueManager::update(const QUuid &id, const ItemEdit &edit)
{
    const int row = indexOf(id);
    if (row < 0)
        return;
    edit(m_items[row]);
    Q_EMIT itemChanged(row);
}

void QueueManager::appendItem(const QueueItem &item)
{
    const int row = int(m_items.size());
    Q_EMIT itemsAboutToBeInserted(row, row);
    m_items.append(item);
    Q_EMIT itemsInserted(row, row);
}

void QueueManager::removeAt(int row)
{
    Q_EMIT itemsAboutToBeRemoved(row, row);
    m_items.removeAt(row);
    Q_EMIT itemsRemoved(row, row);
}

template <typename Predicate>
void QueueManager::removeWhere(Predicate predicate)
{
    // From the end, so the rows still to visit keep their numbers.
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (predicate(m_items.at(row)))
            removeAt(row);
    }
}

void QueueManager::setCurrent(std::optional<QUuid> id)
{
    if (m_currentItemId == id)
        return;
    m_currentItemId = id;
    Q_EMIT currentItemChanged();
}

void QueueManager::setMostRecent(const QUrl &file, const QString &filename, const QString &videoId)
{
    // All three first: whoever hears of the new file reads its name and id along with it.
    m_mostRecentFile = file;
    m_mostRecentFilename = filename;
    m_mostRecentVideoId = videoId;
    Q_EMIT mostRecentFileChanged();
    Q_EMIT mostRecentFilenameChanged(filename);
    Q_EMIT mostRecentVideoIdChanged(videoId);
}
