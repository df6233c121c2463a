#include "core/base/PlatformDetector.h"

#include "core/base/PlatformDetectorDetail.h"

#include <QLatin1String>
#include <QRegularExpression>
#include <QStringList>

#include <string>

namespace PlatformDetector {

using namespace detail;

namespace {

using Field = std::optional<QString>;

constexpr QLatin1String kNA("NA");
constexpr QLatin1String kSubstackDomain("substack.com");
constexpr QLatin1String kSubstackSuffix(".substack.com");
constexpr QLatin1String kBandcampDomain("bandcamp.com");
constexpr QLatin1String kTitleSeparator(" - ");

// Present, not empty, and not the engine's "NA" for an unknown field.
bool usable(const Field &field)
{
    return field && !field->isEmpty() && *field != kNA;
}

// The field without its leading "@", when it has one.
Field atHandle(const Field &field)
{
    if (field && field->startsWith(QLatin1Char('@')))
        return field->mid(1);
    return std::nullopt;
}

QString withoutOneAt(const QString &text)
{
    return text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
}

// The account in an address of the form instagram.com/<account>/(p|reel|tv)/<id>.
Field instagramHandle(const QString &url)
{
    const auto address = webAddress(url);
    if (!address || !address->host().contains(QLatin1String(kInstagramDomain)))
        return std::nullopt;
    // Segments as a path walk sees them: the root first, then the non-empty names.
    const QString path = address->path(QUrl::FullyDecoded);
    QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.startsWith(QLatin1Char('/')))
        segments.prepend(QStringLiteral("/"));
    if (segments.size() < 3)
        return std::nullopt;
    const QString &kind = segments.at(2);
    if (kind != QLatin1String("p") && kind != QLatin1String("reel") && kind != QLatin1String("tv"))
        return std::nullopt;
    const QString &account = segments.at(1);
    if (account.isEmpty() || account == QLatin1String("p") || account == QLatin1String("reel"))
        return std::nullopt;
    return account;
}

// The publication of a Substack page: its sub-domain, or the first label of its own domain.
Field substackHandle(const QString &url)
{
    const auto address = webAddress(url);
    if (!address)
        return std::nullopt;
    const QString host = address->host();
    if (host.endsWith(kSubstackSuffix))
        return QString(host).remove(kSubstackSuffix);
    return QString(host).remove(QLatin1String("www.")).section(QLatin1Char('.'), 0, 0);
}

bool isSubstackPage(const QString &url, const Field &extractor)
{
    return url.contains(kSubstackDomain)
        || (extractor && extractor->toLower() == QLatin1String("substack"));
}

// Titles on some platforms begin with the poster's name; the file name already carries it.
void trimLeadingName(QString &title, const QString &displayName)
{
    const QString prefix = displayName + kTitleSeparator;
    if (title.startsWith(prefix))
        title = title.mid(prefix.size());
}

QString firstOf(std::initializer_list<Field> choices, const QString &fallback)
{
    for (const Field &choice : choices) {
        if (choice)
            return *choice;
    }
    return fallback;
}

Field ifUsable(const Field &field)
{
    return usable(field) ? field : std::nullopt;
}

// The engine names the uploader of a generic page by the page's authority. A port there is not
// part of the name, and once the colon is cleaned away it runs into the host and reads as another
// address ("203.0.113.10:8777" as "203.0.113.108777").
Field withoutPort(const Field &field)
{
    static const QRegularExpression hostAndPort(
        QStringLiteral("^((?:[A-Za-z0-9-]+\\.)+[A-Za-z0-9-]+|localhost):[0-9]{1,5}$"));
    if (!field)
        return field;
    const QRegularExpressionMatch match = hostAndPort.match(*field);
    return match.hasMatch() ? Field(match.captured(1)) : field;
}

bool keptInHandle(char32_t c, bool social)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        break;
    }
    if (c == U'-' || c == U'.' || c == U'_')
        return true;
    return !social && (c == U' ' || c == U'\'');
}

// Handles become file names and "@" mentions: social handles keep only what such a handle can
// hold; other names may also keep blanks and apostrophes.
QString cleanedHandle(const QString &handle, bool social)
{
    std::u32string kept;
    for (const uint c : handle.toUcs4()) {
        if (keptInHandle(char32_t(c), social))
            kept.push_back(char32_t(c));
    }
    QString cleaned = QString::fromUcs4(kept.data(), qsizetype(kept.size()));
    if (!social) {
        while (cleaned.startsWith(QLatin1Char(' ')))
            cleaned.remove(0, 1);
        while (cleaned.endsWith(QLatin1Char(' ')))
            cleaned.chop(1);
    }
    return cleaned;
}

} // namespace

CreatorNames extractNames(Platform platform, const QString &url, const Field &uploaderId,
                          const Field &channel, const Field &pageUploader, const Field &extractor,
                          const QString &videoId, QString &title)
{
    const Field uploader = withoutPort(pageUploader);
    const bool social = isSocial(url, extractor);
    QString handle;
    QString displayName;

    switch (platform) {
    case Platform::tiktok:
        handle = firstOf({uploader}, videoId);
        displayName = firstOf({channel}, handle);
        break;
    case Platform::instagram:
        handle = firstOf({instagramHandle(url), channel}, videoId);
        displayName = firstOf({uploader}, handle);
        break;
    case Platform::twitter:
        handle = withoutOneAt(firstOf({uploaderId}, videoId));
        displayName = firstOf({uploader}, handle);
        trimLeadingName(title, displayName);
        break;
    case Platform::youtube:
        handle = firstOf({atHandle(uploaderId), ifUsable(channel), ifUsable(uploader)}, videoId);
        displayName = firstOf({uploader}, handle);
        break;
    case Platform::other:
        if (const Field publication = isSubstackPage(url, extractor) ? substackHandle(url) : Field()) {
            handle = *publication;
            displayName = firstOf({uploader}, handle);
            break;
        }
        handle = firstOf({atHandle(uploaderId), ifUsable(uploaderId), ifUsable(channel),
                          ifUsable(uploader), sourceNameFromExtractorOrURL(extractor, url)},
                         videoId);
        displayName = firstOf({uploader}, handle);
        if (url.contains(kBandcampDomain))
            trimLeadingName(title, displayName);
        break;
    }

    if (handle.isEmpty() || handle == kNA)
        handle = videoId;
    if (displayName.isEmpty() || displayName == kNA)
        displayName = handle;

    handle = cleanedHandle(handle, social);
    if (handle.isEmpty())
        handle = videoId;
    return {handle, displayName, social};
}

} // namespace PlatformDetector
