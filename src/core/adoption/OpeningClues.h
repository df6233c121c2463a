#pragma once

#include "core/media/ImageMetadataReader.h"
#include "core/records/OriginalSource.h"
#include "core/records/OriginalSourceDraft.h"

#include <QString>

#include <optional>

// The texts the single-file adoption sheet derives, when it opens, from what it found about the
// file: a stored original-source entry, a photo's own metadata, a stock provider named in the
// file name. Pure functions; any thread. The sheet's fills (OpeningFills) place them.
namespace OpeningClues {

inline constexpr QLatin1String noStoredAddress{"original source tagged (no URL)"};

// One line naming the entry: the title, " (year)", then by category the game's " [platform]",
// the episode's " S<season>E<episode> \"<episode title>\"" or the film's " dir. <director>".
QString storedSourceLine(const OriginalSource &entry);

// The entry's address, or noStoredAddress when it has none.
QString storedSourceAddress(const OriginalSource &entry);

// The agency's asset page ("Getty Images") or the free-photo site's photo page ("Unsplash") of
// the asset, the id escaped as one path segment; nothing for any other provider or an id that
// cannot be a segment.
std::optional<QString> stockPageAddress(const QString &provider, const QString &assetId);

// The photographer a free-photo site's file name carries: the words before "<id>-unsplash", or
// those between "pexels-" and the number, each capitalised; empty when the name gives none.
QString creatorFromName(const QString &provider, const QString &filename);

// "make model" of the camera, each trimmed, empty ones left out.
QString cameraText(const ImageMetadata::EXIFData &image);

// The lens, ISO, aperture, exposure and copyright the image gives, in that order, joined by
// " · "; empty when it gives none.
QString technicalNotes(const ImageMetadata::EXIFData &image);

// The year of an agency page's creation date ("May 12, 2019" gives "2019"); empty when its last
// part after ", " is not four characters long.
QString yearOfDateCreated(const QString &dateCreated);

} // namespace OpeningClues
