#pragma once

#include "core/tools/AppError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <variant>

// Where the tools and their release facts are published, and how to read what comes back.
// Every host comes from the Endpoints table.
namespace ToolReleases {

// The project pages of the two repositories the tools come from, as the help page's notices
// name them.
QUrl engineRepositoryUrl();
QUrl ffmpegRepositoryUrl();

// The engine's Linux build of the latest release, and the checksum list published beside it.
QString engineAssetName(); // "yt-dlp_linux"
QUrl engineBinaryUrl();
QUrl engineChecksumListUrl();
QUrl engineReleaseApiUrl();
// The latest release of the maker's Linux media-processor builds (assets "ffmpeg", "ffmpeg.sha256").
QUrl ffmpegReleaseApiUrl();

struct FFmpegAssets
{
    QUrl binary;
    QUrl checksum;
};
// The two assets of a release's metadata, or the install failure that names what is wrong.
std::variant<FFmpegAssets, AppError> ffmpegAssets(const QByteArray &releaseJson);

// The release's "tag_name"; empty when the body is no JSON object or has no text tag.
QString tagName(const QByteArray &releaseJson);

// The digest that a checksum list of "<hex>  <name>" lines gives for the asset, exactly as
// published; empty when the list has no such line.
QString checksumFor(const QByteArray &checksumList, const QString &assetName);

// "v" dropped once from the front of a tag ("v7.1" gives "7.1", "vv7" gives "v7").
QString withoutLeadingV(const QString &tag);
// A version up to its first "-" ("7.1-static" gives "7.1").
QString shortVersion(const QString &version);

} // namespace ToolReleases
