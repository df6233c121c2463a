/*
 * Finds the log row of an outside file and turns it into what the sheet shows. checkCSVLog takes
 * its search texts from the file's name, lets the shared row scan pick the lines that contain
 * them, and then compares whole cells, since a text hit may lie in another column. The accepted
 * row becomes a candidate, from which applyAlreadyImported builds the recognition.
 */
#include "core/adoption/LogCheck.h"

#include "core/adoption/FilenameAnalysis.h"
#include "core/adoption/VideoTitleLookup.h"
#include "core/records/CSVLogger.h"

#include <QRegularExpression>

namespace LogCheck {

namespace {

using Column = CSVLogger::Column;

const QRegularExpression &bracketedId()
{
    // Not anchored, so the id may stand anywhere in a name. "[abc123]" matches, while "[1080p]"
    // does not, having five characters where six are needed.
    static const QRegularExpression pattern(QStringLiteral(R"(\[[A-Za-z0-9_-]{6,64}\])"));
    return pattern;
}

} // namespace

QString deneutralizeFilename(const QString &stored)
{
    // Trimming comes first, because with a quote still in front the guard's apostrophe would not
    // be the first character.
    return CSVLogger::unguardFilename(KnownFileCheck::cellText(stored));
}

bool isReliableFilenameForExistingMatch(const QString &filename)
{
    static const QRegularExpression standardName(
        QStringLiteral(R"(^@[^\s]+\s-\s.+\s\[[A-Za-z0-9_-]{6,64}\]\s\(\d{4}-\d{2}-\d{2}\)$)"));
    const QString base = ExternalFileAdoption::withoutExtension(filename);
    // Whichever pattern matches, the name holds a bracketed id; checkCSVLog relies on this when it
    // captures one as a needle.
    return standardName.match(base).hasMatch() || bracketedId().match(base).hasMatch();
}

CSVImportCandidate candidate(const LoggedRow &row, const QString &csvFilename, const QString &csvVideoId)
{
    const KnownFileCheck::LoggedFile file = KnownFileCheck::loggedFile(row);
    return {file.handle, file.displayName, file.title, KnownFileCheck::cellText(row.row.url), file.uploadDate,
            csvVideoId, csvFilename};
}

std::optional<CSVImportCandidate> checkCSVLog(const QString &logText, const QString &filename)
{
    const QString name = filename.toLower();
    const bool reliable = isReliableFilenameForExistingMatch(filename);
    const QString nameId = ExternalFileAdoption::analyzeFilename(filename).youtubeId();
    // Leaving here also keeps the needle list from being empty, which scanRows would take as a
    // request for every row.
    if (nameId.isEmpty() && !reliable)
        return std::nullopt;

    // A row can match only when its line holds the id, or, for a reliable name, the name's
    // bracketed id in some letter case; only those lines are split.
    QList<QStringMatcher> needles;
    if (!nameId.isEmpty())
        needles.append(QStringMatcher(nameId, Qt::CaseSensitive));
    if (reliable)
        needles.append(QStringMatcher(bracketedId().match(ExternalFileAdoption::withoutExtension(filename)).captured(0),
                                      Qt::CaseInsensitive));

    std::optional<CSVImportCandidate> found;
    KnownFileCheck::scanRows(logText, needles, [&](const LoggedRow &row) {
        if (!KnownFileCheck::holds(row, Column::Filename))
            return false;
        const QString rowName = deneutralizeFilename(row.row.filename);
        const QString rowId = KnownFileCheck::cellText(row.row.videoId);
        // The test for an empty id keeps a name without one from matching a row whose id cell is
        // empty. Either match is enough, so the earliest row that passes one of them wins.
        const bool byId = !nameId.isEmpty() && rowId == nameId;
        const bool byName = reliable && rowName.toLower() == name;
        if (!byId && !byName)
            return false;
        found = candidate(row, rowName, rowId);
        return true;
    });
    return found;
}

KnownFileCheck::Recognition applyAlreadyImported(const CSVImportCandidate &row, const QString &prefix,
                                                 const QString &filename, const QString &currentSourceURL)
{
    KnownFileCheck::Recognition found;
    found.sourceURL = row.url;
    found.fetchedTitle = row.title;
    const bool idValid = KnownFileCheck::isValid(row.videoId);
    if (idValid)
        found.fetchedVideoId = row.videoId;
    if (idValid || !row.title.isEmpty()) {
        // A row with a title but no valid id can still give a record if its address holds an id;
        // if that is empty too, rebuiltMetadata returns nothing and only the title and address are
        // passed on.
        const QString id = idValid ? row.videoId : VideoTitleLookup::videoIdInAddress(row.url);
        found.fetchedMetadata = KnownFileCheck::rebuiltMetadata(
            id, {row.handle, row.displayName, row.title, row.uploadDate},
            row.url.isEmpty() ? currentSourceURL : row.url, filename);
    }
    found.fetchSuccess = row.title.isEmpty() ? QString(previouslyImported) : prefix + QStringLiteral(": ") + row.title;
    return found;
}

} // namespace LogCheck
