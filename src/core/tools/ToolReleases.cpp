/*
 * Builds the addresses the two tools are fetched from and reads the replies: release metadata as
 * JSON, checksum lists as text. The engine's files have fixed addresses under its latest release,
 * while the media processor's must first be looked up by asset name in its release metadata.
 * Callers do the fetching and pass in the bytes they received. A reply that cannot be read comes
 * back as an empty value or, from ffmpegAssets, as an install failure.
 */
#include "core/tools/ToolReleases.h"

#include "core/base/Endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Both paths start with a slash, because they are handed to the web host as they stand and
// appended to "/repos" for the API.
const QString kEngineRepository = QStringLiteral("/yt-dlp/yt-dlp");
const QString kFFmpegRepository = QStringLiteral("/Pellowick/ffmpeg-linux-builds");

// The first asset with this text name, or an empty object.
QJsonObject assetNamed(const QJsonArray &assets, const QString &name)
{
    for (const QJsonValue &value : assets) {
        const QJsonValue assetName = value.toObject().value(QStringLiteral("name"));
        if (assetName.isString() && assetName.toString() == name)
            return value.toObject();
    }
    return {};
}

QUrl downloadUrlOf(const QJsonObject &asset)
{
    const QJsonValue url = asset.value(QStringLiteral("browser_download_url"));
    if (!url.isString())
        return {};
    // Tools come over TLS only, like every redirect of their downloads.
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    // An empty URL stands alike for a missing asset, an address that is not text and one that is
    // refused, so ffmpegAssets needs a single test for each asset.
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty()
        ? parsed
        : QUrl();
}

} // namespace

namespace ToolReleases {

QString engineAssetName()
{
    return QStringLiteral("yt-dlp_linux");
}

QUrl engineRepositoryUrl()
{
    return Endpoints::url(Endpoint::CodeHostWeb, kEngineRepository);
}

QUrl ffmpegRepositoryUrl()
{
    return Endpoints::url(Endpoint::CodeHostWeb, kFFmpegRepository);
}

QUrl engineBinaryUrl()
{
    return Endpoints::url(Endpoint::CodeHostWeb,
                          kEngineRepository + QStringLiteral("/releases/latest/download/") + engineAssetName());
}

QUrl engineChecksumListUrl()
{
    return Endpoints::url(Endpoint::CodeHostWeb,
                          kEngineRepository + QStringLiteral("/releases/latest/download/SHA2-256SUMS"));
}

QUrl engineReleaseApiUrl()
{
    return Endpoints::url(Endpoint::CodeHostApi,
                          QStringLiteral("/repos") + kEngineRepository + QStringLiteral("/releases/latest"));
}

QUrl ffmpegReleaseApiUrl()
{
    return Endpoints::url(Endpoint::CodeHostApi,
                          QStringLiteral("/repos") + kFFmpegRepository + QStringLiteral("/releases/latest"));
}

std::variant<FFmpegAssets, AppError> ffmpegAssets(const QByteArray &releaseJson)
{
    const QJsonDocument document = QJsonDocument::fromJson(releaseJson);
    const QJsonValue assetsValue = document.object().value(QStringLiteral("assets"));
    if (!document.isObject() || !assetsValue.isArray())
        return AppError::installFailed(QStringLiteral("Could not parse ffmpeg release info"));
    const QJsonArray assets = assetsValue.toArray();
    // One entry that is no object rejects the whole list, even when both wanted assets are
    // present.
    for (const QJsonValue &asset : assets) {
        if (!asset.isObject())
            return AppError::installFailed(QStringLiteral("Could not parse ffmpeg release info"));
    }
    FFmpegAssets found;
    found.binary = downloadUrlOf(assetNamed(assets, QStringLiteral("ffmpeg")));
    found.checksum = downloadUrlOf(assetNamed(assets, QStringLiteral("ffmpeg.sha256")));
    // Both are required: a release that offers the binary without its checksum fails here, before
    // anything is downloaded from it.
    if (found.binary.isEmpty() || found.checksum.isEmpty())
        return AppError::installFailed(QStringLiteral("Could not find ffmpeg assets in release"));
    return found;
}

QString tagName(const QByteArray &releaseJson)
{
    const QJsonValue tag = QJsonDocument::fromJson(releaseJson).object().value(QStringLiteral("tag_name"));
    return tag.isString() ? tag.toString() : QString();
}

QString checksumFor(const QByteArray &checksumList, const QString &assetName)
{
    // Group 1 is the 64-digit digest, group 2 the name. The optional "*" is the binary-mode mark
    // of sha256sum lists, and the trailing white space left out of the name includes the "\r" of a
    // CRLF list.
    static const QRegularExpression line(QStringLiteral("^([0-9A-Fa-f]{64})\\s+\\*?(.+?)\\s*$"));
    for (const QString &row : QString::fromUtf8(checksumList).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(row);
        // The whole name must match: a row for "yt-dlp_linux_aarch64" does not answer for
        // "yt-dlp_linux". The first matching row wins.
        if (match.hasMatch() && match.captured(2) == assetName)
            return match.captured(1);
    }
    return {};
}

QString withoutLeadingV(const QString &tag)
{
    return tag.startsWith(QLatin1Char('v')) ? tag.mid(1) : tag;
}

QString shortVersion(const QString &version)
{
    // A dash in first place leaves nothing: "-static" gives an empty string.
    const qsizetype dash = version.indexOf(QLatin1Char('-'));
    return dash < 0 ? version : version.left(dash);
}

} // namespace ToolReleases
