#pragma once

#include "core/media/AudioMetadata.h"
#include "core/media/FileNameSourceDetectors.h"
#include "core/media/ImageMetadataReader.h"
#include "core/media/StockPageReaders.h"
#include "core/records/OriginalSource.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"

#include <QString>

// What the adoption sheet's opening analysis writes into the sheet's state from one thing it
// found: a stored original-source entry, a song's tags, a photo's metadata, a stock provider in
// the file name, the agency's or the photo site's page, a wire clip's name. Each is a pure
// function of the state and that one record, applied through the presenter's update() in the order
// the opening runs them, so a later fill replaces what an earlier one wrote only where it writes
// unconditionally. Any thread, though the sheet applies them on the GUI thread.
namespace OpeningFills {

using State = ExternalFileAdoptionPresenter::State;

inline constexpr QLatin1String agencyFetched{"fetched from Getty Images"};
inline constexpr QLatin1String photoSiteFetched{"fetched from Unsplash"};
inline constexpr QLatin1String wireDetected{"detected Reuters wire video"};

// The entry's category and texts, its address, and the lines naming it; the file counts as known.
void applyStoredSource(State &s, const OriginalSource &entry);
// Empty title, creator, agency and year from the song's tags.
void applyAudio(State &s, const ImageMetadata::AudioMetadata &audio);
// The photo's date, camera, place and technical notes where empty; then, by the provider the
// file name `filename` gives, the user's own photo or the stock asset it is.
void applyPhoto(State &s, const ImageMetadata::EXIFData &image, const QString &filename);
// A file that is no image but whose name names a stock provider.
void applyStockName(State &s, const ImageMetadata::StockProviderMatch &stock);
void applyAgencyPage(State &s, const ImageMetadata::GettyAssetInfo &page);
void applyPhotoSitePage(State &s, const ImageMetadata::UnsplashInfo &page);
void applyWire(State &s, const ImageMetadata::ReutersInfo &clip);

} // namespace OpeningFills
