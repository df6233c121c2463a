/*
 * Turns single printed lines into progress figures by searching them for fixed markers. No state
 * is kept between calls: the caller counts the streams and supplies the duration.
 */
#include "core/download/ProgressParser.h"

#include <QLatin1String>
#include <QRegularExpression>

#include <algorithm>

namespace ProgressParser {

bool isDestinationLine(const QString &line)
{
    return line.contains(QLatin1String("[download] Destination:"));
}

std::optional<double> downloadPercent(const QString &line)
{
    // The class of digits and dots also accepts "1.2.3", which the conversion then rejects.
    static const QRegularExpression pattern(QStringLiteral("\\[download\\]\\s+([\\d.]+)%"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double percent = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(percent) : std::nullopt;
}

bool isMergeLine(const QString &line)
{
    return line.contains(QLatin1String("[Merger]")) || line.contains(QLatin1String("[Fixup]"));
}

double downloadProgress(int streamIndex, double percent)
{
    // The ranges meet at 70: stream 1 at 100 gives 70, and stream 2 at 40 gives 80. An index of 0
    // counts as the first stream, and a third stream starts at 70 again.
    return streamIndex <= 1 ? percent * 0.7 : 70 + percent * 0.25;
}

std::optional<double> encodePercent(const QString &line, double durationSeconds)
{
    static const QRegularExpression microseconds(QStringLiteral("out_time_us=(\\d+)"));
    static const QRegularExpression milliseconds(QStringLiteral("out_time_ms=(\\d+)"));
    QRegularExpressionMatch match = microseconds.match(line);
    if (!match.hasMatch())
        match = milliseconds.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong time = match.captured(1).toULongLong(&ok);
    // Written as a negated comparison so that a NaN duration is refused along with zero and
    // negative ones. A time too large for the integer fails the conversion.
    if (!ok || !(durationSeconds > 0))
        return std::nullopt;
    // A time of 30000000 in a duration of 120 seconds gives 25.
    return std::min(static_cast<double>(time) / 1'000'000.0 / durationSeconds * 100.0, 99.0);
}

QString encodeStatus(double percent)
{
    return QString::asprintf("Converting to h264... %.0f%%", percent);
}

} // namespace ProgressParser
