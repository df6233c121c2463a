/*
 * Maps an item to the texts, sizes and tones of its status line. statusLine returns at the first
 * test that holds, so the order of the tests is the precedence, and moving one changes what rows
 * show. The block helpers build the lines that depend on which details were found, and statusColor
 * supplies the tone where no special line applies.
 */
#include "core/adoption/BatchStatusLine.h"

namespace BatchRowRules {

namespace {

using Status = BatchItem::Status;
using Kind = StatusLine::Kind;

// The braces fill StatusText by position, with medium before tone, unlike the parameter order
// here; reordering its fields would break this.
StatusText text(const QString &value, int pixelSize, BatchTone tone, bool medium = false)
{
    return {value, pixelSize, medium, tone};
}

QList<StatusText> audioBlock(const BatchItem &item)
{
    if (item.audioTitle.isEmpty() && item.audioArtist.isEmpty())
        return {text(QStringLiteral("audio file"), 10, BatchTone::Secondary)};
    QList<StatusText> texts;
    if (!item.audioTitle.isEmpty())
        texts << text(item.audioTitle, 10, BatchTone::Primary70, true);
    if (!item.audioArtist.isEmpty())
        texts << text(item.audioArtist, 9, BatchTone::Secondary);
    return texts;
}

QList<StatusText> stockBlock(const BatchItem &item)
{
    // The second line prefers the fetched title to the asset number and is left out when both are
    // missing.
    QList<StatusText> texts{text(item.stockProvider, 10, BatchTone::Primary70, true)};
    if (!item.fetchedTitle.isEmpty())
        texts << text(item.fetchedTitle, 9, BatchTone::Secondary);
    else if (!item.stockAssetId.isEmpty())
        texts << text(QLatin1Char('#') + item.stockAssetId, 9, BatchTone::Secondary);
    return texts;
}

QList<StatusText> photoBlock(const BatchItem &item)
{
    // The list is not empty for items statusLine sends here: it has checked for a creator or a
    // date, and a date without a creator gives way only to a caption.
    QList<StatusText> texts;
    if (!item.iptcCreator.isEmpty())
        texts << text(item.iptcCreator, 10, BatchTone::Green, true);
    // The caption and the date are never shown together.
    if (!item.iptcCaption.isEmpty())
        texts << text(item.iptcCaption, 9, BatchTone::Secondary);
    else if (!item.iptcDate.isEmpty())
        texts << text(item.iptcDate, 10, BatchTone::Green);
    return texts;
}

} // namespace

StatusLine statusLine(const BatchItem &item, int scanningDotPhase)
{
    // Tested before alreadyLogged because an adopted item can also carry that flag, and it should
    // go on reading as adopted.
    if (item.status == Status::Adopted)
        return {Kind::Adopted, {text(QStringLiteral("adopted"), 10, BatchTone::Blue, true)}};
    if (item.alreadyLogged)
        return {Kind::AlreadyLogged, {text(QStringLiteral("already in Corvantis"), 10, BatchTone::Secondary)}};
    if (item.status == Status::NeedsURL) {
        if (item.isAudioFile)
            return {Kind::Audio, audioBlock(item)};
        if (item.isScreenRecording)
            return {Kind::ScreenRecording, {text(QStringLiteral("screen recording"), 10, BatchTone::Secondary)}};
        return {Kind::ClickToIdentify, {text(QStringLiteral("click to identify"), 10, BatchTone::Orange, true)}};
    }
    // The most specific source wins: wire, then stock, photo and video title. An identified item
    // with none of these falls through to its plain status text at the end.
    if (item.status == Status::Identified) {
        if (item.isWire)
            return {Kind::Wire, {text(item.reutersTitle, 10, BatchTone::Primary70, true),
                                 text(QStringLiteral("Reuters"), 9, BatchTone::Secondary)}};
        if (!item.stockProvider.isEmpty())
            return {Kind::Stock, stockBlock(item)};
        if (!item.iptcCreator.isEmpty() || !item.iptcDate.isEmpty())
            return {Kind::Photo, photoBlock(item)};
        if (!item.youtubeTitle.isEmpty())
            return {Kind::VideoTitle, {text(item.youtubeTitle, 10, BatchTone::Secondary),
                                       text(QStringLiteral("click to verify"), 9, BatchTone::Tertiary)}};
    }
    if (item.status == Status::Pending) {
        // Gives one to three dots for any phase, negative ones included: 0 gives 1, 5 gives 3, and
        // -1 gives 3, since -1 % 3 is -1 in C++ and adding 3 makes it 2.
        const int dots = ((scanningDotPhase % 3) + 3) % 3 + 1;
        return {Kind::Scanning,
                {text(QStringLiteral("scanning") + QString(dots, QLatin1Char('.')), 10, statusColor(item))}};
    }
    // Left for checking, skipped and failed items, and for identified ones without details to
    // show.
    return {Kind::Status, {text(item.displayStatus(), 10, statusColor(item))}};
}

BatchTone statusColor(const BatchItem &item)
{
    switch (item.status) {
    case Status::Pending:
    case Status::Checking:
    case Status::Skipped:
        return BatchTone::Secondary;
    case Status::Identified:
        return item.alreadyLogged ? BatchTone::Secondary : BatchTone::Green;
    case Status::NeedsURL:
        return BatchTone::Orange;
    case Status::Adopted:
        return BatchTone::Blue;
    case Status::Failed:
        return BatchTone::SystemRed;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new status is not handled.
    return BatchTone::Secondary;
}

bool acceptsRowClick(const BatchItem &item)
{
    // An adopted item that is also marked as logged passes this test and takes the click.
    if (item.status == Status::Adopted && !item.alreadyLogged)
        return false;
    return item.status != Status::Checking && item.status != Status::Pending;
}

} // namespace BatchRowRules
