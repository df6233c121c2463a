/*
 * Fills in a source record for a timeline file once a rule has recognised it. Each builder starts
 * from base(), or from another builder that does, then sets credit, title and address from the
 * best evidence its rule has, with a fallback where the log row, stock data or record lacks one.
 * Builders that can have a log row read it through column() and creditedName(), which treat an
 * empty field differently. Nothing is shared between calls but constants.
 */
#include "core/timeline/IdentifiedSources.h"

#include "core/timeline/ClipIdentification.h"
#include "core/timeline/FileNameText.h"

namespace TimelineAnalysis {

namespace {

const QString kUnknown = QStringLiteral("Unknown");

using CSVLogger::Column;

// A column as logged (the log reader has already undone the CSV quoting: quote marks left are the
// text's own); `otherwise` when there is no row or it lacks the column.
QString column(const std::optional<LogIndexRow> &row, Column column, const QString &otherwise = {})
{
    if (!row)
        return otherwise;
    // The fallback applies only when the row lacks the column: a column that is present but empty
    // stays empty.
    return row->value(column).value_or(otherwise);
}

// Who a logged row credits: its display name, unless the row has none or an empty one.
QString creditedName(const std::optional<LogIndexRow> &row, const QString &otherwise)
{
    // Read without a fallback, so that a missing row, a missing column and an empty name all
    // arrive as empty text and one test covers them.
    const QString name = column(row, Column::DisplayName);
    return name.isEmpty() ? otherwise : name;
}

MatchedSource base(const FileOnTimeline &file, IdentificationMethod method)
{
    MatchedSource source;
    source.filename = file.name;
    source.timelineAppearances = file.appearances;
    source.identifiedBy = method;
    return source;
}

// What the logged row gives a source: the date and label as logged.
void takeLogged(MatchedSource &source, const std::optional<LogIndexRow> &row)
{
    source.downloadDate = column(row, Column::DownloadDate);
    source.label = column(row, Column::ProjectTag);
}

// The logged file name, when it says the timeline's copy was renamed.
std::optional<QString> loggedNameIfDifferent(const LogIndexRow &row, const QString &name)
{
    // The comparison covers the extension and is case-sensitive: "Clip.mp4" logged for "clip.mp4"
    // counts as renamed.
    const QString logged = row.value(Column::Filename).value_or(QString());
    if (logged.isEmpty() || logged == name)
        return std::nullopt;
    return logged;
}

} // namespace

QString creditedName(const LogIndexRow &row, const QString &otherwise)
{
    // The wrapping selects the overload above; passing the row itself would call this function
    // again without end.
    return creditedName(std::optional(row), otherwise);
}

QString watchPageURL(const QString &videoId)
{
    return QStringLiteral("https://www.youtube.com/watch?v=") + videoId;
}

MatchedSource filenameSource(const FileOnTimeline &file, const QString &videoId, const std::optional<LogIndexRow> &row,
                             std::optional<OriginalSource> original)
{
    MatchedSource source = base(file, IdentificationMethod::Filename);
    source.videoId = videoId;
    // An id that is not logged is credited to the handle in the file name, and only without one to
    // the unknown name.
    source.displayName = creditedName(row, handleOf(file.name).value_or(kUnknown));
    source.fullTitle = column(row, Column::Title, parseTitleFromFilename(file.name));
    source.sourceURL = column(row, Column::Url, watchPageURL(videoId));
    takeLogged(source, row);
    source.originalSource = std::move(original);
    return source;
}

MatchedSource fileTagSource(const FileOnTimeline &file, const QString &videoId, const QString &address,
                            const std::optional<LogIndexRow> &row, std::optional<OriginalSource> original)
{
    MatchedSource source = base(file, IdentificationMethod::FileTag);
    source.videoId = videoId;
    source.displayName = creditedName(row, kUnknown);
    source.fullTitle = column(row, Column::Title, file.name);
    // The address embedded in the file is kept even when the logged row holds another.
    source.sourceURL = address;
    takeLogged(source, row);
    source.originalSource = std::move(original);
    return source;
}

MatchedSource stockSource(const FileOnTimeline &file, const StockInfo &stock, const std::optional<QString> &credit)
{
    MatchedSource source = base(file, IdentificationMethod::Stock);
    source.displayName = stock.provider;
    // A credit that merely repeats the provider in other letter case is left out: provider "Stock"
    // with credit "STOCK" stays "Stock", while "Studio A" gives "Stock (Studio A)".
    if (credit && !credit->isEmpty() && credit->toLower() != stock.provider.toLower())
        source.displayName = stock.provider + QStringLiteral(" (") + *credit + u')';
    if (stock.title && !stock.title->isEmpty())
        source.fullTitle = *stock.title;
    else if (!stock.assetId.isEmpty())
        source.fullTitle = QStringLiteral("ID ") + stock.assetId + QStringLiteral(" (follow URL for current title)");
    else
        source.fullTitle = QStringLiteral("(unknown asset)");
    source.sourceURL = stock.url.value_or(QString());
    return source;
}

MatchedSource sidecarSource(const FileOnTimeline &file, const OriginalSource &record)
{
    MatchedSource source = base(file, IdentificationMethod::Sidecar);
    // Empty texts count as absent, so the credit falls from studio to director to the name of the
    // source type.
    if (record.studio && !record.studio->isEmpty())
        source.displayName = *record.studio;
    else if (record.director && !record.director->isEmpty())
        source.displayName = *record.director;
    else
        source.displayName = displayName(record.sourceType);
    source.fullTitle = record.title;
    source.sourceURL = record.obtainedURL.value_or(QString());
    source.downloadDate = record.addedDate;
    source.originalSource = record;
    return source;
}

MatchedSource rescuedSource(const FileOnTimeline &file, const LogIndexRow &row, std::optional<OriginalSource> original)
{
    MatchedSource source = base(file, IdentificationMethod::Rescued);
    source.videoId = column(row, Column::VideoId);
    source.displayName = creditedName(row, kUnknown);
    source.fullTitle = column(row, Column::Title, file.name);
    // Unlike the file-name rule, no watch page is built here: without a logged address this stays
    // empty.
    source.sourceURL = column(row, Column::Url);
    takeLogged(source, row);
    source.originalSource = std::move(original);
    source.originalFilename = loggedNameIfDifferent(row, file.name);
    return source;
}

MatchedSource visualMatchSource(const FileOnTimeline &file, const QString &videoId, const LogIndexRow &row,
                                std::optional<OriginalSource> original)
{
    MatchedSource source = rescuedSource(file, row, std::move(original));
    // Set after the call, since rescuedSource() has already filled in its own method and the row's
    // id; the matched id must win.
    source.identifiedBy = IdentificationMethod::VisualMatch;
    source.videoId = videoId;
    return source;
}

} // namespace TimelineAnalysis
