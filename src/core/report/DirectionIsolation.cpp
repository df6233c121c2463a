/*
 * Wraps text that could turn the reading direction of its line in a pair of isolate marks and
 * leaves other text as it is. withIsolatedDirections walks a whole analysis result and hands its
 * names, titles and labels to the isolate overloads, which end in isolatedDirection, where the
 * test and the wrapping happen. The marks themselves count as direction controls, so text sent
 * through twice comes out wrapped twice; run it once per report.
 */
#include "core/report/DirectionIsolation.h"

#include <algorithm>

namespace ProjectAnalysis {

namespace {

const QChar firstStrongIsolate(0x2068);
const QChar popDirectionalIsolate(0x2069);

bool turnsDirection(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

void isolate(QString &text)
{
    text = isolatedDirection(text);
}

void isolate(std::optional<QString> &text)
{
    // An empty optional stays empty, so a missing field does not become a present one.
    if (text)
        isolate(*text);
}

void isolate(MatchedSource &source)
{
    isolate(source.displayName);
    isolate(source.fullTitle);
    isolate(source.filename);
    isolate(source.label);
    isolate(source.originalFilename);
    if (OriginalSource *record = source.originalSource ? &*source.originalSource : nullptr) {
        isolate(record->title);
        // Pointers to members let one loop cover the optional fields; a new text field is isolated
        // only once it is listed here.
        for (std::optional<QString> OriginalSource::*field :
             {&OriginalSource::director, &OriginalSource::studio, &OriginalSource::developer,
              &OriginalSource::platform, &OriginalSource::episodeTitle, &OriginalSource::outlet,
              &OriginalSource::provider, &OriginalSource::agency, &OriginalSource::creator, &OriginalSource::album,
              &OriginalSource::sourceDescription, &OriginalSource::notes})
            isolate(record->*field);
    }
}

} // namespace

QString isolatedDirection(const QString &text)
{
    if (!std::any_of(text.cbegin(), text.cend(), turnsDirection))
        return text;
    // The closing mark also ends any override or embedding the text leaves open.
    return firstStrongIsolate + text + popDirectionalIsolate;
}

// The result comes in by value and is changed in place, so a caller that passes a copy keeps its
// unmarked names.
AnalysisResult withIsolatedDirections(AnalysisResult result)
{
    isolate(result.projectName);
    isolate(result.timelineName);
    for (QList<MatchedSource> *list : {&result.sources, &result.audioSources, &result.stockSources}) {
        for (MatchedSource &source : *list)
            isolate(source);
    }
    for (QString &name : result.unidentifiedFiles)
        isolate(name);
    for (QString &volume : result.disconnectedVolumes)
        isolate(volume);
    return result;
}

} // namespace ProjectAnalysis
