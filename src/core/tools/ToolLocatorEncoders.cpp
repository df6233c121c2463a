/*
 * Asks the media processor for its encoder list and reduces the printed table to a set of video
 * encoder names. The probe goes through captureOutput, so it blocks the caller until the tool ends
 * or the probe limit passes.
 */
#include "ToolLocator.h"

#include <QRegularExpression>

QSet<QString> ToolLocator::parseVideoEncoders(const QString &encoderList)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QSet<QString> encoders;
    for (const QString &raw : encoderList.split(lineBreak)) {
        // Only blanks and tabs are trimmed; the flag column starts the line.
        qsizetype from = 0;
        qsizetype to = raw.size();
        while (from < to && (raw.at(from) == QLatin1Char(' ') || raw.at(from) == QLatin1Char('\t')))
            ++from;
        while (to > from && (raw.at(to - 1) == QLatin1Char(' ') || raw.at(to - 1) == QLatin1Char('\t')))
            --to;
        const QString line = raw.mid(from, to - from);
        if (!line.startsWith(QLatin1Char('V')) && !line.startsWith(QLatin1String(".V")))
            continue;
        // The flags come first and the name second: "V....D libx264 H.264" gives "libx264". A line
        // with flags alone adds nothing.
        const QStringList pieces = line.split(whiteSpace, Qt::SkipEmptyParts);
        if (pieces.size() >= 2)
            encoders.insert(pieces.at(1));
    }
    return encoders;
}

QSet<QString> ToolLocator::ffmpegAvailableVideoEncoders(const QString &path) const
{
    const std::optional<QString> output =
        captureOutput(ffmpegToRun(path), {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    // A probe that never started and one that printed nothing both end as an empty set.
    return output ? parseVideoEncoders(*output) : QSet<QString>();
}
