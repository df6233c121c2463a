#pragma once

#include "core/media/PHashIndex.h"
#include "core/media/PerceptualHashData.h"
#include "core/media/PHashManager.h"
#include "core/records/OriginalSource.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Library;

// What clip identification asks of the rest of the library: a file's embedded source address,
// original-source records, an image's credit line, perceptual hashes and their index, the library
// scan's rule for shortened video ids, and where volumes are mounted. Handed to a run inside its
// context, so tests put fakes in their place. A service left empty cannot run: the rule that needs
// it is passed over, as when the real one finds nothing. The functions are called on the
// analysing thread, never the GUI thread, and embeddedSourceURL also on several threads at once
// (the run reads distinct files side by side); learnHashes queues its work and returns.
struct IdentificationServices
{
    // The source address in the media file at a local path (the provenance tag, else a page
    // address under the usual keys); nothing when there is none or it cannot be read.
    std::function<std::optional<QString>(const QString &path)> embeddedSourceURL;
    // The original-source record of the video id when one is given and stored, else of the name.
    std::function<std::optional<OriginalSource>(const std::optional<QString> &videoId, const QString &filename)>
        originalSource;
    // The credit line of the image at a local path; nothing when it has none or is no image.
    std::function<std::optional<QString>(const QString &path)> imageCredit;
    // The perceptual-hash index, read once per run.
    std::function<PHashIndex::Index()> loadHashIndex;
    // The perceptual hashes of the video at a local path; nothing for audio or unreadable files.
    std::function<std::optional<PerceptualHashData>(const QString &path)> computeHashes;
    // Hashes the file at a local path in the background and stores them under the video id.
    std::function<void(const QString &videoId, const QString &path)> learnHashes;
    // The library scan's id rule: whether `videoId` is logged, also as the shortened form that
    // file names cut a long id to when exactly one logged id begins with it.
    std::function<bool(const QString &videoId, const QSet<QString> &loggedIds)> isVideoIdLogged;
    // The folders whose subfolders are mounted volumes.
    QStringList mountRoots;

    // The services of `library`, whose original sources and hash index the run reads and adds
    // to; the library must outlive every run handed them. Their embedded-address read keeps what
    // each file gave for the process's lifetime: a file whose size and modification time are
    // those it had when it was read is not read again, by this run or a later one.
    static IdentificationServices live(Library &library);
    // Forgets every file read so far, as a new process would (benchmarks of a first run).
    static void forgetEarlierReads();
};
