/*
 * Gives a batch item's status its words and decides from the item's fields what its row says and
 * whether it may be adopted. toString and fromString share one table, so the two directions agree,
 * while displayStatus words most states differently for the row.
 */
#include "core/adoption/BatchItem.h"

#include <QStringList>

namespace {

// A new status needs a row here and a larger count.
constexpr std::array<TextRow<BatchItem::Status>, 7> kStatusTexts{{
    {BatchItem::Status::Pending, "pending"},
    {BatchItem::Status::Checking, "checking"},
    {BatchItem::Status::Identified, "identified"},
    {BatchItem::Status::NeedsURL, "needs URL"},
    {BatchItem::Status::Adopted, "adopted"},
    {BatchItem::Status::Skipped, "skipped"},
    {BatchItem::Status::Failed, "failed"},
}};

} // namespace

QString toString(BatchItem::Status status)
{
    return textOf(kStatusTexts, status);
}

template <>
std::optional<BatchItem::Status> fromString<BatchItem::Status>(const QString &text)
{
    return valueOf<BatchItem::Status>(kStatusTexts, text);
}

QString BatchItem::displayStatus() const
{
    switch (status) {
    case Status::Pending:
        return QStringLiteral("scanning");
    case Status::Checking:
        return QStringLiteral("checking...");
    case Status::Identified:
        // The first text that isn't empty wins: a handout with a known creator shows its handout
        // type.
        for (const QString &text : {reutersTitle, handoutType, stockProvider, iptcCreator, youtubeTitle}) {
            if (!text.isEmpty())
                return text;
        }
        return QStringLiteral("ready");
    case Status::NeedsURL:
        if (isScreenRecording)
            return QStringLiteral("screen recording");
        if (!isAudioFile)
            return isImage ? QStringLiteral("no metadata") : QStringLiteral("no match");
        return musicLibrary.isEmpty() ? QStringLiteral("audio file") : musicLibrary;
    case Status::Failed:
    case Status::Skipped:
        return reason.isEmpty() ? toString(status) : toString(status) + QStringLiteral(": ") + reason;
    case Status::Adopted:
        return toString(status);
    }
    return {};
}

bool BatchItem::canAdopt() const
{
    if (alreadyLogged)
        return false;
    if (status == Status::Identified)
        return true;
    // A plain video that needs a URL matches none of these and can't be adopted until it is
    // identified.
    return status == Status::NeedsURL
           && (isImage || isScreenRecording || isAudioFile || !handoutType.isEmpty());
}
