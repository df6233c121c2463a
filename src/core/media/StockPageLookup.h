#pragma once

#include "core/media/StockPageReaders.h"

#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

// Fetches the public page of a stock agency's asset or a free-photo site's photo, named by a
// file's asset number, and reads it (StockPageReaders.h). The single-file adoption window calls
// these after the file-name detectors found the agency. One request each, no retry, nothing kept;
// every failure is an absent result. Call them on a thread with an event loop; the result arrives
// on that thread and nothing blocks.
namespace ImageMetadata {

// A page that stays silent this long is given up.
inline constexpr std::chrono::milliseconds stockPageTimeout{std::chrono::seconds(10)};

// The agency's asset page, "/detail/" and the number; statuses 200 to 399 are read. iStock
// numbers live on the same pages.
QFuture<std::optional<GettyAssetInfo>>
fetchGettyInfo(const QString &assetId, std::chrono::milliseconds timeout = stockPageTimeout);

// The free-photo site's page, "/photos/" and the id; only status 200 is read.
QFuture<std::optional<UnsplashInfo>>
fetchUnsplashInfo(const QString &assetId, std::chrono::milliseconds timeout = stockPageTimeout);

// How many page requests have not been answered yet: once none is, every answer has been handed
// to its future.
int pageRequestsInFlightForTesting();

} // namespace ImageMetadata
