#include "download/MetadataProbe.h"

#include "media/ProvenanceAddress.h"

#include <QLatin1String>
#include <QUrl>

#include <cmath>

namespace {

QString withoutCarriageReturnsAtEnds(const QString &line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line.at(first) == QLatin1Char('\r'))
        ++first;
    while (last > first && line.at(last - 1) == QLatin1Char('\r'))
        --last;
    return line.mid(first, last - first);
}

// Seconds as a decimal text; anything else, and what is not finite, is unknown, which counts as 0.
double durationFrom(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    return ok && std::isfinite(seconds) ? seconds : 0;
}

} // namespace

namespace MetadataProbe {

const QStringList &printTemplates()
{
    static const QStringList templates{
        QStringLiteral("%(id)s"),
        QStringLiteral("%(title)s"),
        QStringLiteral("%(uploader_id)s"),
        QStringLiteral("%(channel)s"),
        QStringLiteral("%(uploader)s"),
        QStringLiteral("%(upload_date>%Y-%m-%d)s"),
        QStringLiteral("%(description).200s"),
        QStringLiteral("%(vcodec)s"),
        QStringLiteral("%(ext)s"),
        QStringLiteral("%(duration)s"),
        QStringLiteral("%(webpage_url)s"),
        QStringLiteral("%(extractor)s"),
    };
    return templates;
}

QStringList arguments(const QString &url)
{
    QStringList arguments{QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings")};
    for (const QString &field : printTemplates())
        arguments << QStringLiteral("--print") << field;
    arguments << QStringLiteral("--") << url;
    return arguments;
}

Output parse(const QStringList &lines)
{
    Output output;
    const qsizetype n = lines.size();
    if (n < fieldCount) {
        output.status = Output::Status::TooFewLines;
        return output;
    }

    VideoMetadata &metadata = output.metadata;
    metadata.extractor = VideoMetadata::nilIfNA(lines.at(n - 1));
    metadata.webpageURL = lines.at(n - 2).trimmed();
    metadata.duration = durationFrom(lines.at(n - 3).trimmed());
    output.extension = lines.at(n - 4).trimmed();
    metadata.vcodec = lines.at(n - 5).trimmed();

    metadata.videoId = lines.at(0).trimmed();
    metadata.title = lines.at(1).trimmed();
    metadata.uploaderId = VideoMetadata::nilIfNA(lines.at(2));
    metadata.channel = VideoMetadata::nilIfNA(lines.at(3));
    metadata.uploader = VideoMetadata::nilIfNA(lines.at(4));
    metadata.uploadDate = lines.at(5).trimmed();

    QStringList description;
    for (qsizetype i = 6; i <= n - 6; ++i)
        description << withoutCarriageReturnsAtEnds(lines.at(i));
    metadata.description = VideoMetadata::nilIfNA(description.join(QLatin1Char(' ')));

    if (metadata.videoId.isEmpty() || metadata.videoId == QLatin1String("NA"))
        output.status = Output::Status::MissingVideoId;
    return output;
}

bool isGenericTitle(const QString &title)
{
    static const QLatin1String prefixes[] = {
        QLatin1String("Video by "),     QLatin1String("Photo by "),
        QLatin1String("Reel by "),      QLatin1String("TikTok video #"),
        QLatin1String("Truth video #"), QLatin1String("Mastodon video #"),
    };
    for (const QLatin1String &prefix : prefixes) {
        if (title.startsWith(prefix))
            return true;
    }
    return title.startsWith(QLatin1String("Video ")) && Graphemes::count(title) <= 11;
}

QString usefulTitle(const QString &title, const std::optional<QString> &description,
                    const QString &handle)
{
    if (!isGenericTitle(title))
        return title;
    if (description)
        return Graphemes::prefix(*description, 100).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return handle + QStringLiteral(" post");
}

bool isFileBaseName(const QString &title, const QString &address)
{
    const QString path =
        QUrl(ProvenanceAddress::withoutEngineData(address)).path(QUrl::FullyDecoded);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return !name.isEmpty() && title == name;
}

QString listedOrOwnTitle(const QString &title, const QString &listedTitle, const QString &address)
{
    if (listedTitle.trimmed().isEmpty())
        return title;
    return title.isEmpty() || isFileBaseName(title, address) ? listedTitle.trimmed() : title;
}

bool isAudioWithoutVideo(const QString &vcodec, const QString &extension)
{
    return vcodec == QLatin1String("none")
        || (vcodec == QLatin1String("NA") && extension == QLatin1String("mp3"));
}

ProbedMedia interpret(const Output &output, const QString &queuedUrl, const QString &listedTitle)
{
    ProbedMedia media;
    media.metadata = output.metadata;
    VideoMetadata &metadata = media.metadata;

    media.names = PlatformDetector::extractNames(
        PlatformDetector::detect(queuedUrl), queuedUrl, metadata.uploaderId, metadata.channel,
        metadata.uploader, metadata.extractor, metadata.videoId, metadata.title);
    metadata.title = listedOrOwnTitle(metadata.title, listedTitle, queuedUrl);
    metadata.title = usefulTitle(metadata.title, metadata.description, media.names.handle);
    media.provenanceAddress = ProvenanceAddress::choose(metadata.webpageURL, queuedUrl);
    media.audioWithoutVideo = isAudioWithoutVideo(metadata.vcodec, output.extension);
    return media;
}

} // namespace MetadataProbe
