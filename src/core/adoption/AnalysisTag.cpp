/*
 * Chooses a batch row's badge by testing the item's fields in a fixed order and returning at the
 * first match. Facts about the file and its source come before guesses from its name, which are
 * read from item.analysis near the end. coloured() and neutral() build the result, so each branch
 * supplies just the label, tip and, where needed, tone and fill.
 */
#include "core/adoption/AnalysisTag.h"

namespace BatchRowRules {

namespace {

AnalysisTag coloured(const QString &label, BatchTone tone, const QString &tip, int fillPercent = 15)
{
    return {label, false, tone, fillPercent, tip};
}

// The tone and fill repeat the fixed look of a neutral badge, so tags with the same label and tip
// compare equal.
AnalysisTag neutral(const QString &label, const QString &tip)
{
    return {label, true, BatchTone::Secondary, 5, tip};
}

} // namespace

AnalysisTag analysisTag(const BatchItem &item)
{
    using Kind = ExternalFileAdoption::FilenameAnalysis::Kind;
    // The order matters: a file that is audio and an image is audio, a screen recording with an
    // id in its name is a screen recording, and an image with a stored title is still an image.
    if (item.isAudioFile) {
        return coloured(QStringLiteral("AUDIO"), BatchTone::Purple,
                        item.musicLibrary.isEmpty() ? QStringLiteral("audio file")
                                                    : QStringLiteral("music library: %1").arg(item.musicLibrary));
    }
    // Tested before the general stock case, which would otherwise catch a wire item with a
    // provider and lose the tip naming the service.
    if (item.isWire)
        return coloured(QStringLiteral("STOCK"), BatchTone::Blue, QStringLiteral("wire service: %1").arg(item.stockProvider));
    if (!item.stockProvider.isEmpty() || !item.handoutType.isEmpty())
        return coloured(QStringLiteral("STOCK"), BatchTone::Blue, QStringLiteral("stock/licensed provider detected"));
    if (item.isScreenRecording)
        return coloured(QStringLiteral("SCREEN"), BatchTone::Orange, QStringLiteral("screen recording - may need clearance"));
    if (item.isImage) {
        // Any one of the three IPTC fields is enough for the green badge.
        if (!item.iptcCreator.isEmpty() || !item.iptcCredit.isEmpty() || !item.iptcDate.isEmpty())
            return coloured(QStringLiteral("IMG"), BatchTone::Green, QStringLiteral("image with embedded metadata"), 18);
        return neutral(QStringLiteral("IMG"), QStringLiteral("image file, no embedded metadata"));
    }
    if (!item.youtubeId.isEmpty() || !item.youtubeTitle.isEmpty())
        return coloured(QStringLiteral("YT"), BatchTone::Red, QStringLiteral("YouTube source verified"));
    if (item.analysis.kind == Kind::YoutubeIdFound) {
        // An id found only in the name gets the red badge while its check runs or when the file is
        // already logged; otherwise it falls back to a neutral question mark.
        if (item.status == BatchItem::Status::Checking || item.alreadyLogged)
            return coloured(QStringLiteral("YT"), BatchTone::Red, QStringLiteral("YouTube-style ID found in filename"));
        return neutral(QStringLiteral("?"), QStringLiteral("possible platform ID detected; source not confirmed"));
    }
    if (item.analysis.kind == Kind::Searchable)
        return coloured(QStringLiteral("?"), BatchTone::Orange, QStringLiteral("unidentified, click to add details"));
    return neutral(QStringLiteral("-"), QStringLiteral("unidentified"));
}

} // namespace BatchRowRules
