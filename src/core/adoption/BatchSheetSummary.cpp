/*
 * Reduces the items to counts and words the sheet's header, strip and footer from them. countsOf
 * holds the rules for what an item adds; counts() and the two operators merely sum, so a total can
 * be kept up by subtracting an item's old share and adding its new one.
 */
#include "core/adoption/BatchSheetSummary.h"

namespace BatchSheetRules {

namespace {

QString counted(qsizetype count, const char *noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + QLatin1String(count == 1 ? "" : "s");
}

} // namespace

// A field added to Counts must be handled here and in operator-= alike, or totals kept up by
// differences would drift.
Counts &Counts::operator+=(const Counts &other)
{
    ready += other.ready;
    logged += other.logged;
    unidentified += other.unidentified;
    adopted += other.adopted;
    selected += other.selected;
    return *this;
}

Counts &Counts::operator-=(const Counts &other)
{
    ready -= other.ready;
    logged -= other.logged;
    unidentified -= other.unidentified;
    adopted -= other.adopted;
    selected -= other.selected;
    return *this;
}

Counts countsOf(const BatchItem &item)
{
    using Status = BatchItem::Status;
    // The shares overlap: an adopted item that is also logged adds to both counts, while being
    // logged rules out ready.
    Counts share;
    share.ready = item.status == Status::Identified && !item.alreadyLogged;
    share.logged = item.alreadyLogged;
    share.unidentified =
        item.status == Status::NeedsURL && !item.isAudioFile && !item.isScreenRecording && !item.isImage;
    share.adopted = item.status == Status::Adopted;
    // A tick alone is not enough, so the adopt button's number leaves out ticked items that
    // canAdopt() refuses.
    share.selected = item.selected && item.canAdopt();
    return share;
}

Counts counts(const QList<BatchItem> &items)
{
    Counts result;
    for (const BatchItem &item : items)
        result += countsOf(item);
    return result;
}

QString headerText(qsizetype fileCount)
{
    return counted(fileCount, "media file") + QStringLiteral(" found");
}

QList<StripText> stripTexts(const Counts &counts)
{
    QList<StripText> texts;
    if (counts.ready > 0)
        texts << StripText{QString::number(counts.ready) + QStringLiteral(" ready to adopt"), BatchTone::SystemGreen, true};
    if (counts.logged > 0)
        texts << StripText{QString::number(counts.logged) + QStringLiteral(" already logged"), BatchTone::Secondary};
    if (counts.unidentified > 0)
        texts << StripText{QString::number(counts.unidentified) + QStringLiteral(" unidentified"), BatchTone::Orange};
    if (counts.adopted > 0)
        texts << StripText{QString::number(counts.adopted) + QStringLiteral(" adopted"), BatchTone::Blue, true};
    return texts;
}

std::optional<StripText> embeddedReadText(int done, int total)
{
    if (total <= 0 || done >= total)
        return std::nullopt;
    return StripText{QStringLiteral("reading embedded sources %1/%2...").arg(done).arg(total), BatchTone::Secondary};
}

Footer footer(const Counts &counts, qsizetype itemCount, bool processing, int processedCount, int runSize)
{
    Footer shown;
    // Returning early leaves the other fields at their defaults: no rename preview, no hint, no
    // adopt label.
    if (processing) {
        shown.progress = QStringLiteral("adopting %1/%2...").arg(processedCount).arg(runSize);
        return shown;
    }
    shown.renamePreview = itemCount > 0;
    // The hint about unidentified files appears only while nothing is selected; with a selection,
    // the adopt button and its hint take its place.
    if (counts.selected > 0) {
        shown.hint = Footer::Hint::BesideAdopt;
        shown.adoptLabel = QStringLiteral("adopt ") + counted(counts.selected, "file");
    } else if (counts.unidentified > 0) {
        shown.hint = Footer::Hint::Unidentified;
    }
    return shown;
}

} // namespace BatchSheetRules
