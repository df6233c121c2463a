#include "BatchSheetSummary.h"

namespace BatchSheetRules {

namespace {

QString counted(qsizetype count, const char *noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + (count == 1 ? "" : "s");
}

} // namespace

Counts counts(const QList<BatchItem> &items)
{
    using Status = BatchItem::Status;
    Counts result;
    for (const BatchItem &item : items) {
        if (item.status == Status::Identified && !item.alreadyLogged)
            ++result.ready;
        if (item.alreadyLogged)
            ++result.logged;
        if (item.status == Status::NeedsURL && !item.isAudioFile && !item.isScreenRecording && !item.isImage)
            ++result.unidentified;
        if (item.status == Status::Adopted)
            ++result.adopted;
        if (item.selected && item.canAdopt())
            ++result.selected;
    }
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

Footer footer(const Counts &counts, qsizetype itemCount, bool processing, int processedCount, int runSize)
{
    Footer shown;
    if (processing) {
        shown.progress = QStringLiteral("adopting %1/%2...").arg(processedCount).arg(runSize);
        return shown;
    }
    shown.renamePreview = itemCount > 0;
    if (counts.selected > 0) {
        shown.hint = Footer::Hint::BesideAdopt;
        shown.adoptLabel = QStringLiteral("adopt ") + counted(counts.selected, "file");
    } else if (counts.unidentified > 0) {
        shown.hint = Footer::Hint::Unidentified;
    }
    return shown;
}

} // namespace BatchSheetRules
