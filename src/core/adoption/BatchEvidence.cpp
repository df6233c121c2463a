/*
 * Turns the current values of a batch item into the texts that explain its row. evidence() adds
 * the lines in the order they are shown, takes the wording of the analysis and of the log match
 * from the two summary functions, and leaves out lines for values the item lacks. opensInBrowser
 * is a separate test that evidence() doesn't apply, so whoever opens sourceAddress has to ask it
 * first.
 */
#include "core/adoption/BatchEvidence.h"

#include <QStringList>

namespace BatchRowRules {

QString analysisSummary(const ExternalFileAdoption::FilenameAnalysis &analysis)
{
    using Kind = ExternalFileAdoption::FilenameAnalysis::Kind;
    switch (analysis.kind) {
    case Kind::YoutubeIdFound:
        return QStringLiteral("youtube-style id in filename (%1)").arg(analysis.text);
    case Kind::Searchable:
        return QStringLiteral("searchable tokens (%1)").arg(analysis.text);
    case Kind::Garbage:
        return QStringLiteral("no reliable tokens");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString loggedMatchSummary(const BatchItem &item)
{
    QStringList ways;
    if (item.matchedByFilename)
        ways << QStringLiteral("filename");
    if (item.matchedByVideoId)
        ways << QStringLiteral("video id");
    if (item.matchedByURL)
        ways << QStringLiteral("embedded url");
    if (item.matchedBySidecar)
        ways << QStringLiteral("sidecar metadata");
    // Matches by file name and video id give "filename, video id"; the order is that of the tests
    // above.
    return ways.isEmpty() ? QStringLiteral("unknown") : ways.join(QStringLiteral(", "));
}

Evidence evidence(const BatchItem &item)
{
    using Kind = EvidenceLine::Kind;
    Evidence shown;
    shown.title = QStringLiteral("why this row");
    shown.filename = item.filename;
    shown.lines << EvidenceLine{Kind::Text, QStringLiteral("analysis: %1").arg(analysisSummary(item.analysis)),
                                BatchTone::Primary, {}};
    if (!item.youtubeId.isEmpty()) {
        QString resolved = QStringLiteral("resolved id: ") + item.youtubeId;
        if (item.youtubeIdFromMetadata)
            resolved += QStringLiteral(" (from embedded metadata)");
        shown.lines << EvidenceLine{Kind::Text, resolved, BatchTone::Primary, {}};
    }
    if (!item.embeddedSourceURL.isEmpty()) {
        shown.lines << EvidenceLine{Kind::EmbeddedSource, QStringLiteral("embedded source url found"),
                                    BatchTone::Secondary, item.embeddedSourceURL};
        // Surrounding blanks are dropped for parsing only; the tip above keeps the text as found.
        // The scheme is asked for as well because a bare word parses as a valid relative address,
        // which leads nowhere. Without a usable address there is no "open source" line.
        const QUrl address(item.embeddedSourceURL.trimmed(), QUrl::StrictMode);
        if (address.isValid() && !address.scheme().isEmpty()) {
            shown.sourceAddress = address;
            shown.lines << EvidenceLine{Kind::OpenSource, QStringLiteral("open source"), BatchTone::Primary, {}};
        }
    }
    shown.lines << EvidenceLine{Kind::Text,
                                item.alreadyLogged
                                    ? QStringLiteral("already logged via: %1").arg(loggedMatchSummary(item))
                                    : QStringLiteral("not found in CSV by filename, id, or embedded url"),
                                BatchTone::Secondary, {}};
    shown.lines << EvidenceLine{Kind::Text, QStringLiteral("status: %1").arg(toString(item.status)),
                                BatchTone::Secondary, {}};
    if (!item.youtubeTitle.isEmpty())
        shown.titleLine = QStringLiteral("YouTube title: %1").arg(item.youtubeTitle);
    return shown;
}

bool opensInBrowser(const QUrl &address)
{
    // An ftp or file address gets past evidence() but is refused here.
    const QString scheme = address.scheme().toLower();
    return address.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace BatchRowRules
