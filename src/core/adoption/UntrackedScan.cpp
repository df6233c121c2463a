/*
 * Splits the media files of a folder into those the log knows and those it doesn't. run lists the
 * files and sortFiles gathers the logged names and ids into sets once, so each file costs a lookup
 * instead of a pass over the log. A file is matched by name first, ignoring case, and then by an
 * id in brackets, where case counts.
 */
#include "core/adoption/UntrackedScan.h"

#include "core/media/MediaFolderScan.h"

#include <QSet>

namespace UntrackedScan {

namespace {

bool isIdCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

QStringView lastComponent(const QString &path)
{
    // Without a "/" the index is -1, so the view starts at 0 and covers the whole text.
    return QStringView(path).mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

std::optional<QString> bracketedId(const QString &fileName)
{
    // A hand-written search: the scan runs it over every unlogged name of a large tree. Past an
    // opening bracket only one match can start there: the whole run of id characters, which must
    // end at a closing bracket.
    constexpr qsizetype shortest = 4;
    constexpr qsizetype longest = 20;
    const qsizetype size = fileName.size();
    // The first run that fits wins: in "[HD] [abcdefghijk].mp4", "HD" is too short and the search
    // goes on to the second bracket.
    for (qsizetype open = fileName.indexOf(u'['); open >= 0; open = fileName.indexOf(u'[', open + 1)) {
        qsizetype end = open + 1;
        while (end < size && isIdCharacter(fileName.at(end)))
            ++end;
        const qsizetype length = end - open - 1;
        if (end < size && fileName.at(end) == u']' && length >= shortest && length <= longest)
            return fileName.mid(open + 1, length);
    }
    return std::nullopt;
}

bool isStandardUuid(const QString &text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Hyphens at these positions give groups of 8, 4, 4, 4 and 12 hex digits.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != u'-' : !isHexDigit(text.at(i)))
            return false;
    }
    return true;
}

UntrackedScanResults sortFiles(const QString &folder, const QStringList &files, const EntryStore &entries)
{
    QSet<QString> loggedNames;
    QSet<QString> loggedIds;
    loggedNames.reserve(entries.size());
    loggedIds.reserve(entries.size());
    for (const HistoryEntry &entry : entries) {
        loggedNames.insert(entry.filename.toLower());
        // SingleFileSave gives such UUIDs to files without an id of their own. At 36 characters
        // they exceed the 20 that bracketedId accepts, so leaving them out loses no match.
        if (!entry.videoId.isEmpty() && !isStandardUuid(entry.videoId))
            loggedIds.insert(entry.videoId);
    }

    UntrackedScanResults results;
    results.folder = folder;
    for (const QString &path : files) {
        // Only the last part of the path is compared, so a logged name counts as tracked in
        // whichever subfolder it lies.
        const QString name = lastComponent(path).toString();
        bool tracked = loggedNames.contains(name.toLower());
        if (!tracked) {
            const std::optional<QString> id = bracketedId(name);
            tracked = id && loggedIds.contains(*id);
        }
        (tracked ? results.tracked : results.untracked).append(path);
    }
    return results;
}

UntrackedScanResults run(const QString &folder, const EntryStore &entries)
{
    return sortFiles(folder, MediaFolderScan::scanDirectoryForMedia(folder), entries);
}

} // namespace UntrackedScan
