/*
 * Flattens the appearances of identified and stock sources into a single list of titles ordered by
 * start frame, and gives the writers the list's last end frame and a filter for their text.
 * collect() settles the wording of each source and leaves the frame arithmetic to
 * addAppearances(); xmlText() walks UTF-16 text by code point and asks allowedInXml() about each
 * one. Nothing is kept between calls.
 */
#include "core/report/OverlayTitles.h"

#include "core/report/MatchedSourceCredit.h"

#include <algorithm>

namespace OverlayTitles {

namespace {

// A range written end first runs from its smaller frame; one longer than 64 bits can count is no
// appearance a title can stand for.
void addAppearances(QList<Title> &titles, const MatchedSource &source, const QString &text)
{
    for (const FrameRange &range : source.timelineAppearances) {
        const qint64 start = std::min(range.first, range.second);
        const qint64 end = std::max(range.first, range.second);
        qint64 length = 0;
        // The builtin returns true on overflow. Titles that pass can therefore have their start
        // subtracted from their end later without a check: a range of 120 to 100 becomes 100 to
        // 120, length 20.
        if (!__builtin_sub_overflow(end, start, &length))
            titles.append({text, start, end});
    }
}

bool allowedInXml(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QList<Title> collect(const Defaults &settings, const QList<MatchedSource> &sources,
                     const QList<MatchedSource> &stockSources, const QString &stockPrefix)
{
    QList<Title> titles;
    for (const MatchedSource &source : sources) {
        // Without an appearance the credit would be formatted for nothing.
        if (!source.timelineAppearances.isEmpty())
            addAppearances(titles, source, AttributionFormatter::format(settings, source));
    }
    for (const MatchedSource &source : stockSources)
        addAppearances(titles, source, stockPrefix + source.displayName);
    std::stable_sort(titles.begin(), titles.end(),
                     [](const Title &a, const Title &b) { return a.startFrame < b.startFrame; });
    return titles;
}

qint64 lastEndFrame(const QList<Title> &titles)
{
    if (titles.isEmpty())
        return 0;
    // Order by start says nothing about ends: 0 to 500 followed by 100 to 200 must give 500, so
    // every title is looked at.
    qint64 last = titles.first().endFrame;
    for (const Title &title : titles)
        last = std::max(last, title.endFrame);
    return last;
}

QString xmlText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        char32_t point = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Both halves are judged and copied together: D83D DE00 becomes U+1F600, which is
            // allowed, while either half alone would be dropped.
            point = QChar::surrogateToUcs4(c, text.at(i + 1));
            width = 2;
        } else if (c.isSurrogate()) {
            ++i; // half a pair stands for no character
            continue;
        }
        if (allowedInXml(point))
            kept += text.mid(i, width);
        i += width;
    }
    return kept;
}

} // namespace OverlayTitles
