/*
 * Each function matches one regular expression, built on its first call and kept for later ones,
 * and hands back the first capture.
 */
#include "core/timeline/FileNameText.h"

#include <QRegularExpression>

namespace TimelineAnalysis {

QString parseTitleFromFilename(const QString &name)
{
    // The greedy handle part takes in its own hyphens, so "@a-b - One [x]" gives "One".
    static const QRegularExpression pattern(QStringLiteral("^@\\S+\\s*-\\s*(.+?)\\s*\\["),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1) : name;
}

std::optional<QString> extractYouTubeVideoId(const QString &text)
{
    // Nothing has to end the id, so a longer run yields its first 11 characters.
    static const QRegularExpression pattern(QStringLiteral("(?:v=|youtu\\.be/)([A-Za-z0-9_-]{11})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace TimelineAnalysis
