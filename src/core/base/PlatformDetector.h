#pragma once

#include "core/base/TextEnum.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Recognises what lies behind a web address: the social video platform whose naming rules apply,
// whether the source is social (named by an "@" handle), the brand that published it, and the
// creator's handle and display name. Pure functions over constant tables: callable from any thread.
namespace PlatformDetector {

enum class Platform {
    tiktok,
    instagram,
    twitter, // X, formerly Twitter
    youtube,
    other,
};

inline constexpr std::array<Platform, 5> allPlatforms{
    Platform::tiktok, Platform::instagram, Platform::twitter, Platform::youtube, Platform::other};

// "tiktok", "instagram", "twitter", "youtube", "other".
QString toString(Platform platform);

struct BrandKey
{
    QString key;   // the site's name as written in its domain, lower case
    QString brand; // what the user sees
};

// Known brands in table order; a brand can have more than one key.
const QList<BrandKey> &brandNames();
// The brand of one exact key of brandNames(), else nothing.
std::optional<QString> brandForKey(const QString &key);
// Lower-case names (as written in their domains) of the platforms counted as social.
const QSet<QString> &socialPlatforms();
// Exact host of a news site's image CDN to the site's key in brandNames() (which may lack it).
const QHash<QString, QString> &cdnDomains();

// The platform of an address, by case-sensitive tests of its text.
Platform detect(const QString &url);
// The brand of a host name (any case, with or without "www.").
std::optional<QString> brandName(const QString &host);
// The brand of an address; image-CDN addresses name their customer in the path.
std::optional<QString> brandNameFromURL(const QString &url);
// The host, as written, of an address in the plain form nearly every address takes: a scheme,
// "//", then a host of ASCII letters, digits, dots and hyphens (each label starting with a letter,
// none ending with a hyphen or in the ACE form), then "/", "?", "#" or the end. Nothing for any
// other form, which brandNameFromURL() parses in full, and for a host that names its customer in
// the path. brandNameFromURL() gives every address with the same plain host the same brand, so a
// caller naming many addresses asks it once per host.
std::optional<QByteArrayView> plainHost(QByteArrayView url);
std::optional<QStringView> plainHost(QStringView url);
// The brand of a host (lower case, without "www."): brandName() of it, else the brand of the
// longest key of brandNames() that the host contains, so "nbcnews" is not read as "nbc".
std::optional<QString> brandOfHost(const QString &host);
// Whether the address belongs to a social platform, or the engine's extractor names one.
bool isSocial(const QString &url, const std::optional<QString> &extractor);
// A name for the source when the engine reported no creator: the extractor's brand or name, else
// the address's brand, else its host without the top-level domain.
std::optional<QString> sourceNameFromExtractorOrURL(const std::optional<QString> &extractor,
                                                    const QString &url);

struct CreatorNames
{
    QString handle; // never empty while the video id is not
    QString displayName;
    bool isSocial = false;
};

// Chooses the creator's handle and display name from the fields the download engine reported
// ("NA" meaning unknown). For platforms whose titles begin with the poster's name, that name and
// the " - " after it are removed from `title`.
CreatorNames extractNames(Platform platform, const QString &url,
                          const std::optional<QString> &uploaderId,
                          const std::optional<QString> &channel,
                          const std::optional<QString> &uploader,
                          const std::optional<QString> &extractor, const QString &videoId,
                          QString &title);

} // namespace PlatformDetector


template <>
std::optional<PlatformDetector::Platform> fromString<PlatformDetector::Platform>(const QString &text);
