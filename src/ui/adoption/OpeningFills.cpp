/*
 * Copies what a single record says about a file into the adoption sheet's state. Two small helpers
 * carry the two usual policies: one writes only into an empty field, the other writes whenever the
 * new text is not empty. The photo path runs in two stages: it first fills gaps from the metadata,
 * then hands over to the stock or the own-photo branch, whose writes replace some of those first
 * values. The functions share nothing but the state passed in, so the outcome depends on the order
 * in which they are called.
 */
#include "ui/adoption/OpeningFills.h"

#include "core/adoption/OpeningClues.h"

namespace OpeningFills {

namespace {

// An optional holding an empty string counts as absent, so a caller that asks first cannot wipe a
// field with an empty tag.
bool present(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Rejects text made only of blanks as well. Just the test trims: the callers store the value as it
// came.
bool presentTrimmed(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty();
}

void fillEmpty(QString &field, const std::optional<QString> &value)
{
    if (field.isEmpty() && value)
        field = *value;
}

void replaceWhenGiven(QString &field, const QString &value)
{
    if (!value.isEmpty())
        field = value;
}

void ownPhoto(State &s, const ImageMetadata::EXIFData &image)
{
    s.draft.category = SourceCategory::Stock;
    if (present(image.creator))
        s.draft.creator = *image.creator;
    if (present(image.credit))
        s.draft.agency = *image.credit;
    if (present(image.description)) {
        // Replaces a title applyPhoto may have filled a moment ago. The "Photo by" form below
        // serves only when there is no description: creator "Harbor Studio" gives "Photo by Harbor
        // Studio".
        s.draft.sourceDescription = *image.description;
        s.draft.title = *image.description;
    } else if (present(image.creator)) {
        s.draft.title = QStringLiteral("Photo by ") + *image.creator;
    }
    if (present(image.copyright))
        s.draft.notes = *image.copyright;
}

void stockPhoto(State &s, const ImageMetadata::EXIFData &image, const ImageMetadata::StockProviderMatch &stock,
                const QString &filename)
{
    s.draft.category = SourceCategory::Stock;
    s.draft.provider = stock.provider;
    if (!stock.assetId.isEmpty())
        s.draft.assetId = stock.assetId;
    // The id embedded in the metadata wins over the one read from the file name, so this test has
    // to come second.
    if (present(image.assetId))
        s.draft.assetId = *image.assetId;
    if (image.description)
        s.draft.title = *image.description;
    // A licensor address in the metadata comes first. The page address worked out from provider
    // and id is the fallback, and when that yields none the state keeps the address it had.
    if (image.licensorURL) {
        s.sourceURL = *image.licensorURL;
    } else if (!stock.assetId.isEmpty()) {
        if (const auto page = OpeningClues::stockPageAddress(stock.provider, stock.assetId))
            s.sourceURL = *page;
    }
    // A creator recognised in the file name replaces the one from the metadata; an empty result
    // leaves the field alone.
    replaceWhenGiven(s.draft.creator, OpeningClues::creatorFromName(stock.provider, filename));
}

} // namespace

void applyStoredSource(State &s, const OriginalSource &entry)
{
    // Replaces the whole draft, so whatever was filled in before is lost. Fills that only complete
    // empty fields have to come after it.
    s.draft = OriginalSourceDraft::fromSource(entry);
    if (present(entry.obtainedURL))
        s.sourceURL = *entry.obtainedURL;
    s.showOriginalSource = true;
    s.alreadyTagged = true;
    s.alreadyTaggedTitle = OpeningClues::storedSourceLine(entry);
    s.alreadyTaggedSource = OpeningClues::storedSourceAddress(entry);
}

void applyAudio(State &s, const ImageMetadata::AudioMetadata &audio)
{
    fillEmpty(s.draft.title, audio.title);
    fillEmpty(s.draft.creator, audio.artist);
    fillEmpty(s.draft.agency, audio.musicLibrary);
    fillEmpty(s.draft.year, audio.year);
}

void applyPhoto(State &s, const ImageMetadata::EXIFData &image, const QString &filename)
{
    // The ISO text is preferred; the other form is used only when that is absent or empty, and
    // with neither the earlier date stays.
    if (present(image.dateTakenISO))
        s.probedDate = *image.dateTakenISO;
    else if (present(image.dateTaken))
        s.probedDate = *image.dateTaken;
    const QString camera = OpeningClues::cameraText(image);
    if (!camera.isEmpty())
        s.probedCamera = camera;
    if (presentTrimmed(image.cameraMake))
        s.probedMake = *image.cameraMake;
    if (presentTrimmed(image.creator) && s.draft.creator.isEmpty())
        s.draft.creator = *image.creator;
    // The camera stands in as provider; when the file name names a stock provider, stockPhoto
    // replaces it below.
    if (s.draft.provider.isEmpty() && !camera.isEmpty())
        s.draft.provider = camera;
    // Needs both coordinates: "52.1" and "4.3" become "52.1, 4.3", while one alone leaves the
    // field empty.
    if (s.draft.studio.isEmpty() && present(image.gpsLatitude) && present(image.gpsLongitude))
        s.draft.studio = *image.gpsLatitude + QStringLiteral(", ") + *image.gpsLongitude;
    if (present(image.description)) {
        s.fetchedTitle = *image.description;
        if (s.draft.title.isEmpty())
            s.draft.title = *image.description;
    }
    const QString notes = OpeningClues::technicalNotes(image);
    if (s.draft.notes.isEmpty() && !notes.isEmpty())
        s.draft.notes = notes;

    // Has to follow the fills above, because either branch may write over the title and creator
    // they have just set.
    if (const auto stock = ImageMetadata::detectStockProvider(filename))
        stockPhoto(s, image, *stock, filename);
    else
        ownPhoto(s, image);
    s.showOriginalSource = true;
    s.hasSearched = true;
}

void applyStockName(State &s, const ImageMetadata::StockProviderMatch &stock)
{
    s.draft.category = SourceCategory::Stock;
    s.draft.provider = stock.provider;
    // Without an asset id the draft's id and the address both keep what they held.
    if (!stock.assetId.isEmpty()) {
        s.draft.assetId = stock.assetId;
        if (const auto page = OpeningClues::stockPageAddress(stock.provider, stock.assetId))
            s.sourceURL = *page;
    }
    s.showOriginalSource = true;
    s.hasSearched = true;
}

void applyAgencyPage(State &s, const ImageMetadata::GettyAssetInfo &page)
{
    replaceWhenGiven(s.draft.title, page.title);
    replaceWhenGiven(s.draft.creator, page.artist);
    replaceWhenGiven(s.draft.sourceDescription, page.caption);
    replaceWhenGiven(s.draft.agency, page.collection);
    replaceWhenGiven(s.draft.year, OpeningClues::yearOfDateCreated(page.dateCreated));
    replaceWhenGiven(s.fetchedTitle, page.title);
    s.fetchSuccess = agencyFetched;
}

void applyPhotoSitePage(State &s, const ImageMetadata::UnsplashInfo &page)
{
    replaceWhenGiven(s.draft.title, page.title);
    replaceWhenGiven(s.draft.creator, page.creator);
    // The test keeps a lone "@" out of the field; user name "lens" becomes "@lens".
    if (!page.username.isEmpty())
        s.draft.agency = QLatin1Char('@') + page.username;
    replaceWhenGiven(s.fetchedTitle, page.title);
    // Keywords "sea" and "sky" become "sea, sky", written over any earlier description.
    s.draft.sourceDescription = page.keywords.join(QStringLiteral(", "));
    s.fetchSuccess = photoSiteFetched;
}

void applyWire(State &s, const ImageMetadata::ReutersInfo &clip)
{
    s.draft.category = SourceCategory::Stock;
    s.draft.provider = QStringLiteral("Reuters");
    s.draft.assetId = clip.slugId;
    s.draft.title = clip.title;
    // Title "Storm" with clip number "2" becomes "Storm (Clip 2)". The fetched title is copied
    // after this step, so it carries the suffix too.
    if (!clip.clipNumber.isEmpty())
        s.draft.title += QStringLiteral(" (Clip ") + clip.clipNumber + QLatin1Char(')');
    s.draft.year = clip.year;
    s.draft.agency = QStringLiteral("Reuters");
    s.fetchedTitle = s.draft.title;
    s.fetchSuccess = wireDetected;
    s.isReutersFile = true;
    s.showOriginalSource = true;
    s.hasSearched = true;
}

} // namespace OpeningFills
