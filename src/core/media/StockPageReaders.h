#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Reads what a stock agency's asset page and a free-photo site's photo page say about the asset:
// the agency's page carries a JSON block after a fixed marker, the free-photo page its title and
// a few meta tags. Pure functions of the page text; any thread. The look-ups in StockPageLookup.h
// fetch the pages.
namespace ImageMetadata {

// Each text is empty when the page does not give it.
struct GettyAssetInfo
{
    QString title;
    QString caption;
    QString artist;
    QString collection;
    QString editorialSource;
    QString dateCreated;
    QString location;
    QString licenseType;
    QString clipLength;
    QString assetType;
    QStringList keywords;
    QString family;

    bool operator==(const GettyAssetInfo &) const = default;
};

// Any field may be empty, never both the title and the creator.
struct UnsplashInfo
{
    QString title;
    QString creator;
    QString username;
    QStringList keywords;

    bool operator==(const UnsplashInfo &) const = default;
};

// Nothing when the page lacks the asset-detail block, or the block is no JSON object with an
// "asset" object.
std::optional<GettyAssetInfo> parseGettyHTML(const QString &page);

// Nothing when the page gives neither a title nor a photographer.
std::optional<UnsplashInfo> parseUnsplashHTML(const QString &page);

} // namespace ImageMetadata
