#pragma once

#include "core/records/AudioFormat.h"
#include "core/records/DownloadState.h"
#include "core/records/OriginalSourceDraft.h"
#include "core/records/QualityChoice.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One entry of the download queue, shown as one row of the main window's queue list. Only the
// queue changes it after it is made.
struct QueueItem
{
    QUuid id = QUuid::createUuid();
    QString url;                                      // trimmed by whoever queues it
    QualityChoice quality = QualityChoice::Default;
    QString tag;                                      // the project label, may be empty
    std::optional<AudioFormat> audioFormat;           // only for QualityChoice::AudioOnly
    std::optional<OriginalSourceDraft> originalSource; // only a draft that was populated
    DownloadState state;
    double progress = 0;                              // 0 to 100
    QString statusMessage;
    QString filename;                                 // empty until known
    QString title;                                    // empty until known; cut for the row
    QString fullTitle;                                // the whole title, for the attribution
    QString listedTitle;                              // what the playlist dialog showed, if any
    std::optional<QUrl> fileURL;                      // the finished file
};
