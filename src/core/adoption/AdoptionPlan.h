#pragma once

#include "core/adoption/BatchItem.h"
#include "core/records/LogRow.h"
#include "core/records/OriginalSourceDraft.h"

#include <QString>
#include <QStringList>

#include <optional>

// What adopting one batch item writes, derived before anything is written: the download-log row
// and the original-source record of each kind of file, and the kind that decides the routine.
// Pure functions of the item (and of what the routine read for it: a digest, a looked-up title).
namespace AdoptionPlan {

// The kinds of the batch run, in the order they are tested.
enum class Kind { Image, Audio, ScreenRecording, StockWire, YouTube, Unsupported };

// The first kind that holds: image, audio, screen recording, stock/wire/handout, video id.
Kind kindOf(const BatchItem &item);
// The label of the receipt and of a failure: "image", "audio", "screen recording",
// "stock/wire", "youtube", "no supported source metadata".
QString kindLabel(Kind kind);

struct Plan
{
    LogRow row;
    OriginalSourceDraft draft;
    // Saved only when populated (photos, stock); audio and screen recordings always save it.
    bool saveOnlyWhenPopulated = true;
    // Set on the record after conversion (the stock agency's asset page).
    QString obtainedURL;

    // The store's key: "filename::" and the file name.
    QString sourceKey() const;
};

// The first 20 user-perceived characters of the name (the whole name when shorter).
QString nameKey(const QString &filename);

// `digest` is the file's SHA-256 as 64 hex digits; its first 8 are the row's id.
Plan photo(const BatchItem &item, const QString &digest);
Plan audio(const BatchItem &item);
Plan screenRecording(const BatchItem &item);

// Whether the stock routine records the agency's asset page (and may look its title up).
bool isDetailCase(const BatchItem &item);
// The agency's asset page for the id ("/detail/" and the id as one path segment).
QString detailPageAddress(const QString &assetId);
// `lookedUpTitle` is what the agency's page gave in the detail case, when the scan found none.
Plan stock(const BatchItem &item, const std::optional<QString> &lookedUpTitle = std::nullopt);

// The video platform's watch page for the id: "?v=" and the id as it stands.
QString watchPageAddress(const QString &videoId);
// The row of a file known by its video id, from the engine's printed lines (id, title, uploader
// id, channel, uploader, upload date; trimmed, lines past the sixth ignored). Needs six lines.
LogRow videoIdRow(const BatchItem &item, const QString &watchAddress, const QStringList &engineLines);
// The same row for any file and page address: the handle is the uploader id, or "unknown" when
// it is empty; the display name the uploader, else the channel. An "NA" stays as printed.
LogRow engineAnswerRow(const QString &filename, const QString &address, const QStringList &engineLines);

} // namespace AdoptionPlan
