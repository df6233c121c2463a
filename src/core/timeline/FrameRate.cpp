/*
 * Rates are kept as integer fractions, and floating point enters only for seconds, for display and
 * for reading typed text. The factories for frame durations and text reduce their input to a whole
 * timebase plus an NTSC flag and finish in fromTimebase, which holds the range check and leaves
 * dropFrame false.
 */
#include "core/timeline/FrameRate.h"

#include "core/timeline/TimelineParseResult.h"

#include <cmath>

qint64 FrameRate::timebase() const
{
    if (denominator <= 0 || numerator <= 0)
        return 24;
    // Adding half the denominator rounds to nearest: 30000/1001 gives 30500 / 1001 = 30.
    return (numerator + denominator / 2) / denominator;
}

double FrameRate::seconds(qint64 frames) const
{
    if (numerator <= 0 || denominator <= 0)
        return double(frames) / 24.0;
    return double(frames) * double(denominator) / double(numerator);
}

QString FrameRate::text() const
{
    if (denominator == 1)
        return QString::number(numerator);
    // Three decimals, with trailing zeros dropped: 23.976, 29.97, 59.94.
    QString decimal = QString::number(double(numerator) / double(denominator), 'f', 3);
    // The decimal point stops this loop, so zeros of the whole part survive: "30.000" becomes
    // "30." and then "30".
    while (decimal.endsWith(u'0'))
        decimal.chop(1);
    if (decimal.endsWith(u'.'))
        decimal.chop(1);
    return decimal;
}

std::optional<FrameRate> FrameRate::fromTimebase(qint64 timebase, bool ntsc)
{
    if (timebase < 1 || timebase > TimelineParseResult::maxFps)
        return std::nullopt;
    return ntsc ? FrameRate{timebase * 1000, 1001, false} : FrameRate{timebase, 1, false};
}

std::optional<FrameRate> FrameRate::fromFrameDuration(qint64 durationNumerator, qint64 durationDenominator)
{
    if (durationNumerator < 1 || durationDenominator < 1)
        return std::nullopt;
    // 1001/30000 and its multiples (2002/60000) are the NTSC rates; anything else counts at the
    // whole rate it gives, as "100/2500s" does.
    if (durationNumerator % 1001 == 0) {
        // For 2002/60000 this is 2, and 60000 / 2000 gives timebase 30. A duration such as
        // 1001/25025 fails the next test and falls through to the whole rate 25.
        const qint64 frames = durationNumerator / 1001;
        if (durationDenominator % (frames * 1000) == 0)
            return fromTimebase(durationDenominator / (frames * 1000), true);
    }
    if (durationDenominator % durationNumerator != 0) {
        // An uneven duration is taken at the whole rate nearest to it.
        const qint64 nearest = (durationDenominator + durationNumerator / 2) / durationNumerator;
        // A duration of 3/100 gives 101 / 3 = 33; one of 10/1 gives 0, which fromTimebase rejects.
        return fromTimebase(nearest);
    }
    return fromTimebase(durationDenominator / durationNumerator);
}

std::optional<FrameRate> FrameRate::fromText(QStringView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 1 || value > double(TimelineParseResult::maxFps))
        return std::nullopt;
    const double whole = std::round(value);
    if (std::abs(value - whole) < 1e-9)
        return fromTimebase(qint64(whole));
    // 23.976 and 23.98 both name 24000/1001: the fraction just below a whole timebase.
    const double above = std::ceil(value);
    // For 23.98 the candidate is 24000/1001, about 23.976, and the difference of 0.004 passes;
    // 24.5 is compared with about 24.975 and gives nothing.
    if (std::abs(value - above * 1000.0 / 1001.0) < 0.006)
        return fromTimebase(qint64(above), true);
    return std::nullopt;
}
