/*
 * Finds a video id in a file name by regular expression, either written in full or as an
 * eight-character short form that is looked up among the log's keys.
 */
#include "core/timeline/BracketedId.h"

#include <QRegularExpression>

namespace TimelineAnalysis {

std::optional<QString> bracketedVideoId(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\[([a-zA-Z0-9_-]{9,})\\]"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> loggedIdOfShortBracket(const QString &name, const LogIndex &log,
                                              const QSet<QString> &loggedIds, const IdentificationServices &services)
{
    static const QRegularExpression pattern(QStringLiteral("\\[([a-zA-Z0-9_-]{8})\\]"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch() || !services.isVideoIdLogged)
        return std::nullopt;
    const QString shortId = match.captured(1);
    if (!services.isVideoIdLogged(shortId, loggedIds))
        return std::nullopt;
    // A logged id may itself be eight characters long; the exact key wins before any prefix is
    // tried.
    if (log.contains(shortId))
        return shortId;
    // The rule said the shortened id begins exactly one logged id: find which.
    std::optional<QString> found;
    for (auto it = log.keyBegin(); it != log.keyEnd(); ++it) {
        if (!it->startsWith(shortId))
            continue;
        // A second key with the same beginning makes the short form ambiguous, so neither is
        // given.
        if (found)
            return std::nullopt;
        found = *it;
    }
    return found;
}

} // namespace TimelineAnalysis
