/*
 * Turns an address embedded in a file into the title, id and metadata the library holds for it.
 * recognise fills one Finding step by step, asking each further source only while the title is
 * still empty, and then derives the result from it. The two row searches share a pattern: a quick
 * text match picks candidate lines, and an exact comparison of the cell decides.
 */
#include "core/adoption/TagCheck.h"

#include "core/adoption/VideoTitleLookup.h"
#include "core/records/CSVLogger.h"

namespace TagCheck {

namespace {

using Column = CSVLogger::Column;
using KnownFileCheck::cellText;
using KnownFileCheck::holds;

Finding findingOf(const LoggedRow &row)
{
    return {KnownFileCheck::loggedFile(row), cellText(row.row.videoId), true};
}

} // namespace

std::optional<Finding> rowById(const QString &logText, const QString &id)
{
    std::optional<Finding> found;
    // An empty id names no video, yet it would equal the empty id cell of a row.
    if (id.isEmpty())
        return found;
    KnownFileCheck::scanRows(logText, {QStringMatcher(id, Qt::CaseSensitive)}, [&](const LoggedRow &row) {
        // The id may also occur in another cell, such as the address, so the line match alone
        // proves nothing.
        if (!holds(row, Column::VideoId) || cellText(row.row.videoId) != id)
            return false;
        found = findingOf(row);
        return true;
    });
    return found;
}

std::optional<Finding> rowByAddress(const QString &logText, const QString &address)
{
    std::optional<Finding> found;
    // The address gets the same trimming as the cells it is compared with.
    const QString wanted = cellText(address);
    if (wanted.isEmpty())
        return found;
    // A row can match only when its line holds the address; a quote inside it would be doubled
    // on disk, so such an address is looked for row by row.
    QList<QStringMatcher> needles;
    if (!wanted.contains(u'"'))
        needles.append(QStringMatcher(wanted, Qt::CaseSensitive));
    KnownFileCheck::scanRows(logText, needles, [&](const LoggedRow &row) {
        if (!holds(row, Column::Url) || cellText(row.row.url) != wanted)
            return false;
        // A row that reaches the address but not the id yields its title alone, marked as not
        // whole so that recognise keeps what it already has.
        found = holds(row, Column::VideoId) ? findingOf(row)
                                            : Finding{{{}, {}, cellText(row.row.title), {}}, {}, false};
        return true;
    });
    return found;
}

KnownFileCheck::Recognition recognise(const MetadataTagger::EmbeddedSourceURL &embedded,
                                      const std::optional<QString> &logText, const QString &filename,
                                      const StoreTitle &storeTitle)
{
    Finding finding;
    const QString addressId = VideoTitleLookup::videoIdInAddress(embedded.url);
    if (logText) {
        if (!addressId.isEmpty()) {
            if (std::optional<Finding> byId = rowById(*logText, addressId)) {
                finding = *byId;
                finding.rowId = addressId;
            }
            // Runs whether or not a row was found. A row without a title keeps its other fields
            // and gains only this text; with no row, rowId stays empty.
            if (finding.row.title.isEmpty() && storeTitle)
                finding.row.title = storeTitle(addressId);
        }
        // A row found by the address replaces the handle, names, date and id of an untitled row.
        if (finding.row.title.isEmpty()) {
            if (std::optional<Finding> byAddress = rowByAddress(*logText, embedded.url)) {
                // A whole row replaces the finding even if its own title is empty.
                if (byAddress->whole)
                    finding = *byAddress;
                else
                    finding.row.title = byAddress->row.title;
            }
        }
    }

    KnownFileCheck::Recognition found;
    found.sourceURL = embedded.url;
    const QString &title = finding.row.title;
    found.fetchedTitle = title;
    const bool rowIdValid = KnownFileCheck::isValid(finding.rowId);
    if (rowIdValid)
        found.fetchedVideoId = finding.rowId;
    // Either a title or a valid row id is enough. When the title came from the source store and no
    // row was found, the metadata takes the address's id while fetchedVideoId stays empty.
    if (!title.isEmpty() || rowIdValid)
        found.fetchedMetadata = KnownFileCheck::rebuiltMetadata(rowIdValid ? finding.rowId : addressId, finding.row,
                                                                embedded.url, filename);
    if (!title.isEmpty())
        found.fetchSuccess = (embedded.fromTag ? alreadyTaggedPrefix : embeddedSourcePrefix) + title;
    else
        found.fetchSuccess = embedded.fromTag ? alreadyTaggedLine : embeddedSourceLine;
    return found;
}

QString untaggedResultLine(bool alreadyTagged, const QString &fetchSuccess, const QString &alreadyTaggedTitle)
{
    // A line already shown wins over this one.
    if (!alreadyTagged || !fetchSuccess.isEmpty() || alreadyTaggedTitle.isEmpty())
        return {};
    return alreadyCapturedPrefix + alreadyTaggedTitle;
}

} // namespace TagCheck
