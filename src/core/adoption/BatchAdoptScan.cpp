// The scan of a batch adoption sheet and the steps it drives, in their fixed order. Every step
// reads the items afresh and writes them on the model's thread; what takes time (classification
// with its metadata reads, the log, the media processor, the network) runs off it, and each step
// starts only once the one before has finished.

#include "core/adoption/AdoptableFile.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/adoption/BatchClassification.h"
#include "core/adoption/BatchLogMatch.h"
#include "core/adoption/StockTitleLookup.h"
#include "core/adoption/VideoTitleLookup.h"
#include "core/base/WorkPool.h"
#include "core/media/AudioMetadata.h"
#include "core/media/MetadataTagger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/sources/FutureSequence.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

using Status = BatchItem::Status;

// Gives ids and not rows or references, so callers can change items while they walk the result,
// and a step that runs later can find its item again or notice that it has gone.
QList<QUuid> idsWhere(const QList<BatchItem> &items, const std::function<bool(const BatchItem &)> &wanted)
{
    QList<QUuid> ids;
    for (const BatchItem &item : items) {
        if (wanted(item))
            ids.append(item.id);
    }
    return ids;
}

// Stock, wire, handout, audio files and screen recordings are never looked up as videos.
bool isOtherKind(const BatchItem &item)
{
    return item.isWire || item.isScreenRecording || item.isAudioFile || !item.stockProvider.isEmpty()
           || !item.handoutType.isEmpty();
}

} // namespace

// Classification builds its items away from the model, and installItems brings them in on the
// model's thread. The log match comes before the look-ups because checkYouTubeIds and the embedded
// reads pass over items marked as logged. The embedded reads come after the first look-ups, since
// they are meant for files that still have no id.
QFuture<void> BatchAdoptModel::scanFiles()
{
    // Covers the classification only: it is cleared once the items are installed, and the look-ups
    // after that run without it.
    setScanning(true);
    // A copy for the pool thread, which must not read m_files while the model's thread may change
    // it.
    const QStringList files = m_files;
    QFuture<QList<BatchItem>> built = WorkPool::run([files] {
        QList<BatchItem> items;
        items.reserve(files.size());
        for (const QString &file : files)
            items.append(BatchClassification::classifyFile(file));
        return items;
    });
    // Each step returns a future of its own, and unwrap() flattens it, so the next `then` waits
    // for the step to end and not merely to start.
    return tracked(built.then(this, [this](QList<BatchItem> items) {
                            installItems(std::move(items));
                            setScanning(false);
                            return checkCSVLog();
                        })
                       .unwrap()
                       .then(this, [this] { return checkYouTubeIds(); })
                       .unwrap()
                       .then(this, [this] { return recoverYouTubeIdsFromEmbeddedMetadata(); })
                       .unwrap()
                       .then(this, [this](bool foundAddress) {
                           // What the files said about their source can match the log and give ids.
                           if (!foundAddress)
                               return QtFuture::makeReadyFuture();
                           // Log first again, so an item that its new address shows to be logged
                           // is not looked up. The look-up goes over all candidates anew, not just
                           // those with a fresh id.
                           return checkCSVLog().then(this, [this] { return checkYouTubeIds(); }).unwrap();
                       })
                       .unwrap()
                       .then(this, [this] { return readAudioTags(); })
                       .unwrap()
                       .then(this, [this] { return fetchStockTitles(); })
                       .unwrap()
                       .then(this, [this] {
                           // The name check closes the chain, so no later step of the scan can
                           // give a skipped item another status or tick it again.
                           settleUnknownImages();
                           skipUnadoptableNames();
                       }));
}

// Reads the log once, then matches each item against the sets taken from it and against the store
// of original sources. When the read gives no sets, the items stay as they are.
QFuture<void> BatchAdoptModel::checkCSVLog()
{
    return tracked(BatchLogMatch::readLoggedSets(m_library.logPath())
                       .then(this, [this](const std::optional<BatchLogMatch::LoggedSets> &sets) {
                           if (!sets)
                               return;
                           // Walks a copy, because changeItem writes to m_items while the loop is
                           // running.
                           for (const BatchItem &item : QList<BatchItem>(m_items)) {
                               const bool inStore =
                                   m_library.originalSources().lookupFilename(item.filename).has_value();
                               changeItem(item.id,
                                          [&](BatchItem &changed) { BatchLogMatch::applyMatch(changed, *sets, inStore); },
                                          false);
                           }
                       }));
}

// Collects the candidates first and then looks them up one after another; the number handed along
// the fold is just a running count, dropped at the end. closeOpenItems follows when the last
// look-up is done, even if there was no candidate.
QFuture<void> BatchAdoptModel::checkYouTubeIds()
{
    QList<Candidate> candidates;
    for (const BatchItem &item : m_items) {
        if (item.alreadyLogged || isOtherKind(item))
            continue;
        // An id the item already carries, such as one from its embedded address, goes before the
        // one read from the file name.
        const QString id = !item.youtubeId.isEmpty() ? item.youtubeId : item.analysis.youtubeId();
        if (!id.isEmpty())
            candidates.append({item.id, id});
    }
    return tracked(foldInOrder(this, candidates, 0,
                               [this](const Candidate &candidate, int done) {
                                   return lookUpCandidate(candidate).then([done] { return done + 1; });
                               })
                       .then(this, [this](int) { closeOpenItems(); }));
}

// Marks the item as checking, fetches the title, applies it and then pauses. The pause is part of
// the returned future, so the next candidate waits for it and the requests are spaced out.
QFuture<void> BatchAdoptModel::lookUpCandidate(const Candidate &candidate)
{
    // An item adopted meanwhile is neither shown as checking nor looked up.
    if (!changeItem(candidate.item, [](BatchItem &item) { item.status = Status::Checking; }))
        return QtFuture::makeReadyFuture();
    return VideoTitleLookup::fetchYouTubeTitle(m_network, candidate.videoId)
        .then(this,
              [this, candidate](const std::optional<QString> &title) {
                  applyTitle(candidate, title);
                  return pause();
              })
        .unwrap();
}

// Ends the Checking state in every branch, with Identified or NeedsURL. An id from the embedded
// metadata stands whatever the look-up gave; an id from the file name counts only if a title came
// back and resembles that name.
void BatchAdoptModel::applyTitle(const Candidate &candidate, const std::optional<QString> &title)
{
    changeItem(candidate.item, [&](BatchItem &item) {
        if (item.youtubeIdFromMetadata) {
            // The file's own source address named the id: a failed look-up does not weaken it.
            if (title)
                item.youtubeTitle = *title;
            item.youtubeId = candidate.videoId;
            item.status = Status::Identified;
            item.selected = true;
        } else if (title && VideoTitleLookup::isLikelyYouTubeMatch(item.filename, *title)) {
            // `selected` is left alone here, so an item the user has unticked stays unticked.
            item.youtubeTitle = *title;
            item.youtubeId = candidate.videoId;
            item.status = Status::Identified;
        } else {
            // The video id is not written in this case, so an item that had none still has none
            // and recoverYouTubeIdsFromEmbeddedMetadata may yet find one.
            item.status = Status::NeedsURL;
            item.selected = false;
        }
    });
}

// Settles the items that are still pending after the look-ups and have no id in their name. Those
// with one are passed over, as applyTitle decides their status.
void BatchAdoptModel::closeOpenItems()
{
    for (const QUuid &id : idsWhere(m_items, [](const BatchItem &item) {
             return item.status == Status::Pending && !item.alreadyLogged && !item.analysis.isYoutubeIdFound();
         })) {
        changeItem(id, [](BatchItem &item) {
            item.status = Status::NeedsURL;
            item.selected = false;
        });
    }
}

// Reads the embedded source address of files that are neither logged, nor images, nor of another
// kind, and have no video id yet. The result is true when at least one file held an address, even
// one that names no video; scanFiles repeats the log match and the look-ups only then.
QFuture<bool> BatchAdoptModel::recoverYouTubeIdsFromEmbeddedMetadata()
{
    const auto wanted = [](const BatchItem &item) {
        return !item.alreadyLogged && !item.isImage && !isOtherKind(item) && item.youtubeId.isEmpty()
               && !item.isSettledByAdoption();
    };
    const QList<QUuid> ids = idsWhere(m_items, wanted);
    // Set before the early return below, so the progress of an earlier scan goes back to 0 of 0
    // when there is nothing to read.
    setEmbeddedReads(0, int(ids.size()));
    if (ids.isEmpty())
        return tracked(readyFuture(false));
    // Each read is a media-processor run of its own: a folder of thousands of videos takes
    // minutes one by one, so they run side by side and report as each one ends.
    QList<QFuture<bool>> reads;
    reads.reserve(ids.size());
    for (const QUuid &id : ids) {
        reads << MetadataTagger::readEmbeddedSourceURL(m_items.at(rowOf(id)).url, &m_processPool)
                     .then(this, [this, id](const std::optional<MetadataTagger::EmbeddedSourceURL> &embedded) {
                         // Reads end in no fixed order, but these continuations all run on the
                         // model's thread, so adding one needs no lock.
                         setEmbeddedReads(m_embeddedReadsDone + 1, m_embeddedReadsTotal);
                         return applyEmbeddedAddress(id, embedded ? std::optional(embedded->url) : std::nullopt);
                     });
    }
    return tracked(QtFuture::whenAll(reads.begin(), reads.end()).then(this, [](const QList<QFuture<bool>> &ended) {
        return std::any_of(ended.begin(), ended.end(), [](const QFuture<bool> &read) {
            // A cancelled read holds no result, and result() may not be called on it; it counts as
            // a file without an address.
            return read.isValid() && read.resultCount() > 0 && read.result();
        });
    }));
}

// Returns whether the file held an address, not whether it named a video. An address without a
// video id is still stored on the item and gives true, as the log may know it.
bool BatchAdoptModel::applyEmbeddedAddress(const QUuid &id, const std::optional<QString> &address)
{
    if (!address)
        return false;
    const QString videoId = VideoTitleLookup::videoIdInAddress(*address);
    changeItem(id, [&](BatchItem &item) {
        item.embeddedSourceURL = *address;
        // The flag makes applyTitle accept this id without comparing the title with the file name.
        if (!videoId.isEmpty()) {
            item.youtubeId = videoId;
            item.youtubeIdFromMetadata = true;
        }
    });
    return true;
}

// Emits only when a number changes. Three files after an idle state give 0/3, 1/3, 2/3 and 3/3.
void BatchAdoptModel::setEmbeddedReads(int done, int total)
{
    if (done == m_embeddedReadsDone && total == m_embeddedReadsTotal)
        return;
    m_embeddedReadsDone = done;
    m_embeddedReadsTotal = total;
    Q_EMIT embeddedReadProgress(done, total);
}

// Reads the tags of audio files whose name gave no music library, one file at a time. A library
// found in the tags identifies the item and doubles as its provider, as in classifyAudio; artist
// and title are stored with or without one and leave the status alone.
QFuture<void> BatchAdoptModel::readAudioTags()
{
    const QList<QUuid> ids =
        idsWhere(m_items, [](const BatchItem &item) { return item.isAudioFile && item.musicLibrary.isEmpty(); });
    return foldInOrder(this, ids, 0, [this](const QUuid &id, int done) {
               // Looked up anew for each file, since the list may have changed while earlier ones
               // were read; an item that has gone is passed over and not counted.
               const int row = rowOf(id);
               if (row < 0)
                   return readyFuture(done);
               return ImageMetadata::readAudioMetadata(m_items.at(row).url)
                   .then(this, [this, id, done](const std::optional<ImageMetadata::AudioMetadata> &tags) {
                       if (tags) {
                           changeItem(id, [&](BatchItem &item) {
                               if (tags->musicLibrary) {
                                   item.musicLibrary = *tags->musicLibrary;
                                   item.stockProvider = *tags->musicLibrary;
                                   item.status = Status::Identified;
                               }
                               if (tags->artist)
                                   item.audioArtist = *tags->artist;
                               if (tags->title)
                                   item.audioTitle = *tags->title;
                           });
                       }
                       return done + 1;
                   });
           })
        .then([](int) {});
}

// Asks for titles only where the provider is an agency and an asset id is known. A failed look-up
// leaves fetchedTitle as it was; if that is empty, adoptOne does its own look-up for a detail
// case.
QFuture<void> BatchAdoptModel::fetchStockTitles()
{
    const QList<QUuid> ids = idsWhere(m_items, [](const BatchItem &item) {
        return StockTitleLookup::isAgencyProvider(item.stockProvider) && !item.stockAssetId.isEmpty();
    });
    return foldInOrder(this, ids, 0, [this](const QUuid &id, int done) {
               const int row = rowOf(id);
               if (row < 0)
                   return readyFuture(done);
               return StockTitleLookup::fetchGettyTitle(m_network, m_items.at(row).stockAssetId)
                   .then(this, [this, id, done](const std::optional<QString> &title) {
                       if (title)
                           changeItem(id, [&](BatchItem &item) { item.fetchedTitle = *title; });
                       return done + 1;
                   });
           })
        .then([](int) {});
}

void BatchAdoptModel::settleUnknownImages()
{
    for (const QUuid &id : idsWhere(m_items, [](const BatchItem &item) {
             return item.isImage && item.status == Status::Pending && !item.alreadyLogged;
         })) {
        changeItem(id, [](BatchItem &item) {
            // This status doesn't keep an image from being adopted: canAdopt() accepts images that
            // need a URL.
            item.status = Status::NeedsURL;
            item.selected = true;
        });
    }
}

void BatchAdoptModel::skipUnadoptableNames()
{
    // Shown before the user picks what to adopt: a file the log would list under another name, or
    // that cannot be opened by the name it was listed with, is said so and never ticked.
    for (const QUuid &id : idsWhere(m_items, [](const BatchItem &item) {
             return !item.alreadyLogged && !AdoptableFile::nameProblem(item.url).isEmpty();
         })) {
        changeItem(id, [](BatchItem &changed) {
            // canAdopt() refuses this status, so the file stays out of a run even if it gets
            // ticked again.
            changed.status = Status::Skipped;
            // Worked out a second time because idsWhere hands over only the ids.
            changed.reason = AdoptableFile::nameProblem(changed.url);
            changed.selected = false;
        });
    }
}
