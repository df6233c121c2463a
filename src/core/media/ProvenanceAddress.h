#pragma once

#include <QString>

// The address a download is known by: written into the file's provenance tag and into its row of
// the download log. Pure functions.
namespace ProvenanceAddress {

constexpr qsizetype maxScalars = 2048;

// What begins the value of a provenance tag that names an address or a video id.
inline const QString tagPrefix = QStringLiteral("crvt-src:");

// The engine's page address when, trimmed, it begins with "http", else the queued address;
// without the engine's own data, with every control and format character removed, and cut to
// its first 2048 Unicode scalars.
QString choose(const QString &webpageURL, const QString &queuedUrl);

// The address with every control and format character (categories Cc and Cf) removed, cut to its
// first 2048 Unicode scalars: what a provenance tag may hold.
QString clean(const QString &address);

// The address without the fragment in which the engine hands data to itself
// ("#__youtubedl_smuggle=..." on the entries of a listing): the page's own address.
QString withoutEngineData(const QString &address);

// The values of the two provenance tags: "crvt-src:" and the address, or the video id.
QString commentTag(const QString &provenanceAddress);
QString descriptionTag(const QString &videoId);

} // namespace ProvenanceAddress
