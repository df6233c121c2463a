#pragma once

#include <QString>

#include <optional>

// Recognises where an outside media file came from by its file name alone: a stock agency and its
// asset number, a Reuters wire clip, an AP, APTN or AFP wire file, a screen recording, a pool,
// handout or EPK file, and a production-music library. The adoption windows call these while they
// identify a file; the audio metadata reader names the music library with them. Each takes a file
// name (the last path component, extension included), reads no file, keeps no state and runs on
// any thread; "no match" is an absent result or false.
namespace ImageMetadata {

// A stock agency named by a file and the asset number that follows its marker (possibly empty).
// `provider` is one of "Getty Images", "iStock", "Shutterstock", "Adobe Stock", "Pexels",
// "Unsplash", "Alamy", "Dreamstime" or "Pond5"; the adoption window compares these texts.
struct StockProviderMatch
{
    QString provider;
    QString assetId;

    bool operator==(const StockProviderMatch &) const = default;
};

// The fields of a Reuters wire clip's name; any of them may be empty.
struct ReutersInfo
{
    QString date;       // "yyyy-MM-dd" from the first piece
    QString year;
    QString slugId;
    QString wireCode;   // upper case, "RTRWNEV" or "RTRWNEC"
    QString storyId;
    QString title;      // in title case, short names in capitals
    QString clipNumber;

    bool operator==(const ReutersInfo &) const = default;
};

struct WireServiceInfo
{
    QString agencyCode; // "AP", "APTN" or "AFP"
    QString agencyName;
    QString reference;  // the second piece of the base name split at "_" and "-"; may be empty

    bool operator==(const WireServiceInfo &) const = default;
};

std::optional<StockProviderMatch> detectStockProvider(const QString &filename);
std::optional<ReutersInfo> detectReuters(const QString &filename);
std::optional<WireServiceInfo> detectWireService(const QString &filename);
bool detectScreenRecording(const QString &filename);
// "Pool footage", "Press handout" or "EPK".
std::optional<QString> detectHandout(const QString &filename);
// "Epidemic Sound", "Artlist", "Musicbed", "Soundsnap", "Soundstripe", "Motion Array",
// "Storyblocks" or "Envato Elements": the first key word found, in that order.
std::optional<QString> detectMusicLibrary(const QString &filename);

} // namespace ImageMetadata
