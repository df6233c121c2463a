#pragma once

#include <QString>

#include <optional>

// What clip matching and the reports read out of a downloaded file's name and a source address.
// Pure text functions; any thread.
namespace TimelineAnalysis {

// The title of a name in the form the downloads are named ("@handle - title [id] ..."): the
// shortest text after the handle and hyphen that is followed, after optional blanks, by "[";
// any other name unchanged, extension included.
QString parseTitleFromFilename(const QString &name);

// The 11-character video id that follows the first "v=", or the short-link host and "/", in the
// text; nothing when there is none. For "v=" the host plays no part.
std::optional<QString> extractYouTubeVideoId(const QString &text);

} // namespace TimelineAnalysis
