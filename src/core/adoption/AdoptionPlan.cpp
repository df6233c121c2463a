/*
 * Turns one scanned item into the values that adopting it writes: a download-log row and, for the
 * kinds that have a Plan, an original-source draft. kindOf() picks the kind, and photo(), audio(),
 * screenRecording() or stock() builds the Plan; a file known by its video id gets just a row,
 * which videoIdRow() passes on to engineAnswerRow(). Missing metadata is filled by fallback
 * chains, many of which end at the file name. Digests, looked-up titles and engine lines come in
 * as arguments, and no state is kept between calls.
 */
#include "core/adoption/AdoptionPlan.h"

#include "core/adoption/StockTitleLookup.h"
#include "core/base/Endpoints.h"

#include <QTextBoundaryFinder>

namespace AdoptionPlan {

namespace {

// Returns a reference to one of the caller's own strings, not a copy, so it is valid only as long
// as that string. Passing reference_wrapper objects keeps the list from copying the strings, and
// it refuses temporaries at compile time.
const QString &firstNonEmpty(std::initializer_list<std::reference_wrapper<const QString>> texts)
{
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    // Static, so the reference stays valid after the return when all texts are empty.
    static const QString none;
    return none;
}

} // namespace

// The first match wins, so an image that also has a stock provider is an Image, and photo() still
// makes use of the provider.
Kind kindOf(const BatchItem &item)
{
    if (item.isImage)
        return Kind::Image;
    if (item.isAudioFile)
        return Kind::Audio;
    if (item.isScreenRecording)
        return Kind::ScreenRecording;
    if (!item.stockProvider.isEmpty() || item.isWire || !item.handoutType.isEmpty())
        return Kind::StockWire;
    if (!item.youtubeId.isEmpty())
        return Kind::YouTube;
    return Kind::Unsupported;
}

QString kindLabel(Kind kind)
{
    // Without a default case the compiler can warn when a new Kind has no label; Unsupported
    // leaves the switch for the text below.
    switch (kind) {
    case Kind::Image: return QStringLiteral("image");
    case Kind::Audio: return QStringLiteral("audio");
    case Kind::ScreenRecording: return QStringLiteral("screen recording");
    case Kind::StockWire: return QStringLiteral("stock/wire");
    case Kind::YouTube: return QStringLiteral("youtube");
    case Kind::Unsupported: break;
    }
    return QStringLiteral("no supported source metadata");
}

QString Plan::sourceKey() const
{
    return QStringLiteral("filename::") + row.filename;
}

QString nameKey(const QString &filename)
{
    // Counting graphemes keeps the cut from splitting a surrogate pair or a letter from its
    // combining accent. The position is in UTF-16 units, so 20 characters may give a key longer
    // than 20 units.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, filename);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++count == 20)
            return filename.left(finder.position());
    }
    return filename;
}

Plan photo(const BatchItem &item, const QString &digest)
{
    Plan plan;
    const QString &handle = firstNonEmpty({item.iptcCreator, item.stockProvider, item.filename});
    const QString &title = firstNonEmpty({item.iptcCaption, item.filename});
    // The row is filled by position, so the values must keep the order of LogRow's fields. For an
    // image without IPTC data or provider, the first three values are all the file name.
    plan.row = {handle,
                firstNonEmpty({item.iptcCredit, item.stockProvider, handle}),
                title,
                QString(),
                QStringLiteral("NA"),
                digest.left(8),
                item.filename,
                QString(),
                digest};
    plan.draft.category = SourceCategory::Stock;
    plan.draft.title = title;
    // With a provider, the draft identifies the image by provider and asset id and leaves the IPTC
    // credit and creator out; those two are used only without one.
    if (!item.stockProvider.isEmpty()) {
        plan.draft.provider = item.stockProvider;
        plan.draft.assetId = item.stockAssetId;
    } else {
        plan.draft.agency = item.iptcCredit;
        plan.draft.creator = item.iptcCreator;
    }
    return plan;
}

Plan audio(const BatchItem &item)
{
    Plan plan;
    const QString source = firstNonEmpty({item.musicLibrary, item.audioArtist});
    const QString name = source.isEmpty() ? QStringLiteral("audio") : source;
    const QString &title = firstNonEmpty({item.audioTitle, item.filename});
    plan.row = {name, name, title, {}, {}, nameKey(item.filename), item.filename, {}, {}};
    // Only a music library makes the source Music. A file with just an artist tag stays Manual,
    // although the artist still names the row.
    plan.draft.category = item.musicLibrary.isEmpty() ? SourceCategory::Manual : SourceCategory::Music;
    plan.draft.title = title;
    plan.draft.agency = item.musicLibrary;
    plan.draft.creator = item.audioArtist;
    plan.saveOnlyWhenPopulated = false;
    return plan;
}

Plan screenRecording(const BatchItem &item)
{
    Plan plan;
    const QString name = QStringLiteral("screen recording");
    plan.row = {name, name, item.filename, {}, {}, nameKey(item.filename), item.filename, {}, {}};
    plan.draft.category = SourceCategory::Manual;
    plan.draft.title = item.filename;
    plan.draft.notes = name;
    plan.saveOnlyWhenPopulated = false;
    return plan;
}

bool isDetailCase(const BatchItem &item)
{
    return StockTitleLookup::isAgencyProvider(item.stockProvider) && !item.stockAssetId.isEmpty();
}

QString detailPageAddress(const QString &assetId)
{
    // No URL from segmentURL() becomes an empty address, which stock() then writes to both the row
    // and obtainedURL.
    const auto url = Endpoints::segmentURL(Endpoint::StockAgency, QStringLiteral("/detail/"), assetId);
    return url ? url->toString() : QString();
}

Plan stock(const BatchItem &item, const std::optional<QString> &lookedUpTitle)
{
    Plan plan;
    const QString &source = firstNonEmpty({item.handoutType, item.stockProvider});
    const QString &baseTitle = firstNonEmpty({item.reutersTitle, item.filename});
    QString address;
    QString title = baseTitle;
    // In the detail case the title found by the scan wins over the looked-up one, and an empty
    // look-up counts as none, leaving the wire title or file name. Outside this case both agency
    // titles are ignored and the address stays empty.
    if (isDetailCase(item)) {
        address = detailPageAddress(item.stockAssetId);
        if (!item.fetchedTitle.isEmpty())
            title = item.fetchedTitle;
        else if (lookedUpTitle && !lookedUpTitle->isEmpty())
            title = *lookedUpTitle;
    }
    const QString videoId = item.stockAssetId.isEmpty() ? nameKey(item.filename) : item.stockAssetId;
    plan.row = {source, source, title, address, {}, videoId, item.filename, {}, {}};
    plan.draft.category = SourceCategory::Stock;
    plan.draft.title = title;
    plan.draft.provider = item.stockProvider;
    plan.draft.agency = item.isWire ? item.stockProvider : QString();
    plan.draft.assetId = item.stockAssetId;
    plan.draft.notes = item.handoutType;
    plan.obtainedURL = address;
    return plan;
}

QString watchPageAddress(const QString &videoId)
{
    return Endpoints::base(Endpoint::WatchPage).toString() + QStringLiteral("?v=") + videoId;
}

LogRow videoIdRow(const BatchItem &item, const QString &watchAddress, const QStringList &engineLines)
{
    return engineAnswerRow(item.filename, watchAddress, engineLines);
}

LogRow engineAnswerRow(const QString &filename, const QString &address, const QStringList &engineLines)
{
    // Q_ASSERT is compiled out of release builds, so the caller has to guarantee the six lines
    // that at() reads below.
    Q_ASSERT(engineLines.size() >= 6);
    QStringList line;
    for (qsizetype i = 0; i < 6; ++i)
        line << engineLines.at(i).trimmed();
    // The engine's placeholder for a missing field stays as printed; only an empty uploader id
    // would leave the row without a handle.
    const QString handle = line[2].isEmpty() ? QStringLiteral("unknown") : line[2];
    const QString displayName = line[4].isEmpty() ? line[3] : line[4];
    // The row's order differs from the engine's: the date, printed last, comes fifth here, and the
    // id, printed first, comes sixth.
    return {handle, displayName, line[1], address, line[5], line[0], filename, {}, {}};
}

} // namespace AdoptionPlan
