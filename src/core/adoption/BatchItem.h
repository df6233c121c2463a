#pragma once

#include "core/adoption/FilenameAnalysis.h"
#include "core/base/TextEnum.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// One outside media file of a batch adoption: what the scan found out about it, how the library
// matching and the video-id look-ups settled it, and whether it is ticked for adoption. A plain
// value; BatchAdoptModel holds the list and changes it on its own thread only.
struct BatchItem
{
    // Where the item stands. The text is the status's one name, in both directions.
    enum class Status {
        Pending,    // "pending": built, not yet settled by the scan
        Checking,   // "checking": its video-id look-up is running
        Identified, // "identified": the scan knows what the file is
        NeedsURL,   // "needs URL": no source address or source record was found
        Adopted,    // "adopted"
        Skipped,    // "skipped"
        Failed,     // "failed": its adoption reported failure
    };

    QUuid id = QUuid::createUuid();
    QString url; // the file's path; renaming replaces it
    QString filename;
    ExternalFileAdoption::FilenameAnalysis analysis;
    QString youtubeTitle;
    QString youtubeId;
    bool youtubeIdFromMetadata = false;
    Status status = Status::Pending;
    bool selected = true;
    bool alreadyLogged = false;
    bool isImage = false;
    QString iptcCreator;
    QString iptcCaption;
    QString iptcCredit;
    QString iptcDate;
    QString stockProvider;
    QString stockAssetId;
    QString reutersTitle;
    bool isWire = false;
    bool isScreenRecording = false;
    QString handoutType;
    bool isAudioFile = false;
    QString musicLibrary;
    QString audioArtist;
    QString audioTitle;
    QString fetchedTitle;
    QString embeddedSourceURL;
    bool matchedByFilename = false;
    bool matchedByVideoId = false;
    bool matchedByURL = false;
    bool matchedBySidecar = false;
    QString reason; // why it failed or was skipped, when that is known

    // The row's status line.
    QString displayStatus() const;
    // Whether the batch may tick and adopt it: not known to the library, and identified, or still
    // without a source but of a kind that needs none (photo, screen recording, audio, handout).
    bool canAdopt() const;
    // Adopted or failed: the batch run is done with it, and no look-up may move it back.
    bool isSettledByAdoption() const { return status == Status::Adopted || status == Status::Failed; }

    friend bool operator==(const BatchItem &, const BatchItem &) = default;
};

inline constexpr std::array<BatchItem::Status, 7> allBatchItemStatuses{
    BatchItem::Status::Pending,  BatchItem::Status::Checking, BatchItem::Status::Identified,
    BatchItem::Status::NeedsURL, BatchItem::Status::Adopted,  BatchItem::Status::Skipped,
    BatchItem::Status::Failed};

QString toString(BatchItem::Status status);

// Only the exact raw texts; "needs url" or "needsURL" give nothing.
template <>
std::optional<BatchItem::Status> fromString<BatchItem::Status>(const QString &text);
