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
    static const QRegularExpression pattern(QStringLiteral(R"(\[[A-Za-z0-9_-]{6,64}\])"));
    return pattern;
}

} // namespace

QString deneutralizeFilename(const QString &stored)
{
    return CSVLogger::unguardFilename(KnownFileCheck::cell({stored}, 0));
}

bool isReliableFilenameForExistingMatch(const QString &filename)
{
    static const QRegularExpression standardName(
        QStringLiteral(R"(^@[^\s]+\s-\s.+\s\[[A-Za-z0-9_-]{6,64}\]\s\(\d{4}-\d{2}-\d{2}\)$)"));
    const QString base = ExternalFileAdoption::withoutExtension(filename);
    return standardName.match(base).hasMatch() || bracketedId().match(base).hasMatch();
}

CSVImportCandidate candidate(const QStringList &cells, const QString &csvFilename, const QString &csvVideoId)
{
    const KnownFileCheck::LoggedFile row = KnownFileCheck::loggedFile(cells);
    return {row.handle, row.displayName, row.title, KnownFileCheck::cell(cells, Column::Url), row.uploadDate,
            csvVideoId, csvFilename};
}

std::optional<CSVImportCandidate> checkCSVLog(const QString &logText, const QString &filename)
{
    const QString name = filename.toLower();
    const bool reliable = isReliableFilenameForExistingMatch(filename);
    const QString nameId = ExternalFileAdoption::analyzeFilename(filename).youtubeId();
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
    KnownFileCheck::scanRows(logText, needles, [&](const QStringList &cells) {
        if (!KnownFileCheck::hasCell(cells, Column::Filename))
            return false;
        const QString rowName = deneutralizeFilename(cells.at(CSVLogger::columnIndex(Column::Filename)));
        const QString rowId = KnownFileCheck::cell(cells, Column::VideoId);
        const bool byId = !nameId.isEmpty() && rowId == nameId;
        const bool byName = reliable && rowName.toLower() == name;
        if (!byId && !byName)
            return false;
        found = candidate(cells, rowName, rowId);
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
        const QString id = idValid ? row.videoId : VideoTitleLookup::videoIdInAddress(row.url);
        found.fetchedMetadata = KnownFileCheck::rebuiltMetadata(
            id, {row.handle, row.displayName, row.title, row.uploadDate},
            row.url.isEmpty() ? currentSourceURL : row.url, filename);
    }
    found.fetchSuccess = row.title.isEmpty() ? QString(previouslyImported) : prefix + QStringLiteral(": ") + row.title;
    return found;
}

} // namespace LogCheck
