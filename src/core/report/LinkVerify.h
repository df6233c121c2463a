#pragma once

#include "core/report/LinkVerifyResult.h"
#include "core/timeline/AnalysisResult.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What a link check asks and how it reads the answers. Pure functions; any thread.
namespace ProjectAnalysis {

// One row per source of the main, audio and stock lists, in that order, whose address, trimmed,
// begins with "http" (case counts). Addresses are not merged: two sources that cite the same
// page give two rows. Every row is fresh, with its own id, at "checking...".
QList<LinkVerifyResult> collectLinks(const AnalysisResult &result);

// The address a row requests; none when it is not a web address a request can be sent to, or
// names this computer or the local network, so the row is "unknown" without asking anyone.
std::optional<QUrl> requestableLink(const QString &url);

// The status of an answer: none at all (time-out, refused, no host, a failed secure connection)
// and status 0 are unknown; 200 to 399 is live; every other status is dead.
LinkVerifyResult::Status linkStatus(std::optional<int> httpStatus);

qsizetype deadLinkCount(const QList<LinkVerifyResult> &results);
// "1 dead link found", "3 dead links found".
QString deadLinkLine(qsizetype dead);

} // namespace ProjectAnalysis
