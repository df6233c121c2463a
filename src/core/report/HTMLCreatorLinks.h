#pragma once

#include "core/report/ReportState.h"

#include <QString>

#include <optional>

// The creator's profile link and the picture cell of a main row of the HTML report. The profile
// hosts are link targets only and stay constants here; the preview images come from the
// endpoint table's video thumbnail host, so tests can serve them. Pure apart from the demo
// picture provider of the environment; any thread.
namespace ProjectAnalysis {

// The creator's profile address on the platform the source address names, the display name
// without its leading and trailing "@" as the handle (percent-encoded as one path segment);
// none for an empty handle or an address on no known platform.
std::optional<QString> creatorURL(const MatchedSource &source);

// The markup of a row's picture cell: the demo picture while the guided tour shows the demo
// project's report, the platform's preview image for an address with a video id, else a
// placeholder with the initial of the platform's name. `imageHost` is videoThumbnailHost(), taken
// once for a whole page.
QString thumbnailCellHTML(const MatchedSource &source, const ReportState &state, const ReportEnv &env,
                          const QString &imageHost);
// The endpoint table's preview image host as the img addresses begin with it (no trailing "/").
QString videoThumbnailHost();

// The name of the demo picture whose keywords the (lower-case) key text holds.
QString demoPictureName(const QString &keyText);
// The embedded demo picture of a source as an img element, or a "D" placeholder when the
// environment has no such picture.
QString demoThumbHTML(const MatchedSource &source, const ReportState &state, const ReportEnv &env);

} // namespace ProjectAnalysis
