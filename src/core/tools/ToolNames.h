#pragma once

#include <QString>

// The two tools' names as the tool folder, the pins and the install flow spell them. Constants;
// any thread.
namespace ToolNames {

inline const QString engine = QStringLiteral("yt-dlp");
inline const QString ffmpeg = QStringLiteral("ffmpeg");

} // namespace ToolNames
