/*
 * Sorts an outside file into a kind and fills a fresh BatchItem with what its name, extension and
 * embedded image metadata tell. classifyFile passes one item through the steps in a fixed order;
 * each writes the fields of its kind and mostly the status too, so a later step can override an
 * earlier one. An item no step recognises keeps its default status, and nothing is shared between
 * calls.
 */
#include "core/adoption/BatchClassification.h"

#include "core/media/FileNameSourceDetectors.h"
#include "core/media/ImageMetadata.h"
#include "core/media/ImageMetadataReader.h"
#include "core/media/MediaExtensions.h"

#include <QFileInfo>

namespace BatchClassification {

namespace {

using Status = BatchItem::Status;

QString nonEmpty(const std::optional<QString> &text)
{
    return text.value_or(QString());
}

void classifyStock(BatchItem &item)
{
    // classifyFile calls this twice for an image; a provider found the first time is kept.
    if (!item.stockProvider.isEmpty())
        return;
    if (const auto stock = ImageMetadata::detectStockProvider(item.filename)) {
        item.stockProvider = stock->provider;
        item.stockAssetId = stock->assetId;
        item.status = Status::Identified;
    }
}

// A caption alone says nothing about where a photo came from; a creator, credit or date does.
void readImageMetadata(BatchItem &item)
{
    const auto metadata = ImageMetadata::readMetadata(item.url);
    if (!metadata)
        return;
    const QString creator = nonEmpty(metadata->creator);
    const QString credit = nonEmpty(metadata->credit);
    const QString date = nonEmpty(metadata->dateTaken);
    // The credit stands in for a missing creator: a file with only a credit gets the same text in
    // iptcCreator and iptcCredit.
    item.iptcCreator = !creator.isEmpty() ? creator : credit;
    if (!nonEmpty(metadata->description).isEmpty())
        item.iptcCaption = *metadata->description;
    if (!credit.isEmpty())
        item.iptcCredit = credit;
    if (!date.isEmpty())
        item.iptcDate = date;
    if (!item.iptcCreator.isEmpty() || !credit.isEmpty() || !date.isEmpty())
        item.status = Status::Identified;
}

// Overwrites the provider and asset id that classifyStock may have set, which is how a wire beats
// an agency. Returning true keeps classifyFile from trying recordings and handouts.
bool classifyWire(BatchItem &item)
{
    if (const auto reuters = ImageMetadata::detectReuters(item.filename)) {
        item.isWire = true;
        item.stockProvider = QStringLiteral("Reuters");
        item.stockAssetId = reuters->slugId;
        item.reutersTitle = reuters->title;
        // Title "Flood" with clip number 2 becomes "Flood (Clip 2)"; without a number the title
        // stays bare.
        if (!reuters->clipNumber.isEmpty())
            item.reutersTitle += QStringLiteral(" (Clip ") + reuters->clipNumber + QLatin1Char(')');
        item.status = Status::Identified;
        return true;
    }
    if (const auto wire = ImageMetadata::detectWireService(item.filename)) {
        item.isWire = true;
        item.stockProvider = wire->agencyCode;
        item.reutersTitle = wire->agencyName;
        item.stockAssetId = wire->reference;
        item.status = Status::Identified;
        return true;
    }
    return false;
}

void classifyRecordingOrHandout(BatchItem &item)
{
    if (!item.isImage && ImageMetadata::detectScreenRecording(item.filename)) {
        item.isScreenRecording = true;
        item.status = Status::NeedsURL;
        // Ticked although it needs a URL, since canAdopt() accepts a screen recording in that
        // state.
        item.selected = true;
        return;
    }
    if (const auto handout = ImageMetadata::detectHandout(item.filename)) {
        item.handoutType = *handout;
        item.status = Status::Identified;
    }
}

// Sets the status in both branches, so an earlier Identified is replaced by NeedsURL when the name
// shows no music library. A provider found earlier stays in that case.
void classifyAudio(BatchItem &item)
{
    item.isAudioFile = true;
    item.selected = true;
    if (const auto library = ImageMetadata::detectMusicLibrary(item.filename)) {
        item.musicLibrary = *library;
        item.stockProvider = *library;
        item.status = Status::Identified;
    } else {
        item.status = Status::NeedsURL;
    }
}

} // namespace

BatchItem classifyFile(const QString &path)
{
    BatchItem item;
    item.url = path;
    item.filename = QFileInfo(path).fileName();
    item.analysis = ExternalFileAdoption::analyzeFilename(item.filename);

    const QString extension = MediaExtensions::lowerExtension(item.filename);
    if (ImageMetadata::imageExtensions().contains(extension)) {
        item.isImage = true;
        classifyStock(item);
        readImageMetadata(item);
    }
    classifyStock(item);
    if (!classifyWire(item))
        classifyRecordingOrHandout(item);
    if (ImageMetadata::audioExtensions().contains(extension))
        classifyAudio(item);
    return item;
}

} // namespace BatchClassification
