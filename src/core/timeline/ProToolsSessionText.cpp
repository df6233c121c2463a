/*
 * Turns the text of a session export into a Session, and its clip times into frame numbers.
 * Reader::addText cuts the pieces into lines, holding an unfinished one in m_pending; addLine
 * takes the header values and offers the line to takeOnlineFile and takeTrackLine, which each keep
 * their own place in the export. finish must follow the last piece, since it hands over the last
 * line and the Session. timeToFrames then counts a clip time through tcToFrames or as seconds from
 * the session's start, using the rates and start timecode read before.
 */
#include "core/timeline/ProToolsSessionText.h"

#include "core/timeline/ClipFileResolver.h"
#include "core/timeline/PathText.h"
#include "core/timeline/TimelineParseResult.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>

#include <algorithm>
#include <array>
#include <cmath>

namespace ProToolsSessionText {

namespace {

// Trimmed as the export is padded: blanks, the other space separators and tabs at both ends.
QString trimmedLine(QStringView line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (from < to && blank(line.at(from)))
        ++from;
    while (to > from && blank(line.at(to - 1)))
        --to;
    return line.sliced(from, to - from).toString();
}

// A sign is accepted, so callers that need a count must refuse negative values themselves; text
// that does not fit 64 bits gives nothing.
std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// The rate a "TIMECODE FORMAT:" line names ("29.97 Drop Frame", "23.976 Frame"), 24 when it
// names none that can be used.
FrameRate frameRate(QStringView line)
{
    QString value = line.toString();
    value.remove(QStringLiteral("TIMECODE FORMAT:\t"));
    value = trimmedLine(value);
    const QString word = value.split(u' ').first();
    FrameRate rate = FrameRate::fromText(word).value_or(FrameRate{});
    // Only a rate over 1001 whose timebase is a multiple of 30 can drop frames, so "23.976" never
    // does. "Non" is tested because "Non-Drop" contains "Drop" too.
    rate.dropFrame = rate.denominator == 1001 && rate.timebase() % 30 == 0
        && value.contains(QLatin1String("Drop"), Qt::CaseInsensitive)
        && !value.contains(QLatin1String("Non"), Qt::CaseInsensitive);
    return rate;
}

// Tells a spaced-out heading such as "T R A C K  L I S T I N G" from a file row by its double
// space and capitals; a row with several columns holds tabs, which rule it out.
bool isSectionHeading(const QString &trimmed)
{
    return trimmed.contains(QLatin1String("  ")) && trimmed == trimmed.toUpper() && trimmed.size() >= 11
        && !trimmed.contains(u'\t') && !trimmed.contains(u'.');
}

} // namespace

void Reader::addText(QStringView piece)
{
    qsizetype from = 0;
    // A CRLF pair can be cut between two pieces. The line already ended at the carriage return, so
    // with "ab\r" and then "\ncd" the line feed is dropped here; otherwise it would add an empty
    // line.
    if (m_afterCR && !piece.isEmpty()) {
        m_afterCR = false;
        if (piece.front() == u'\n')
            from = 1;
    }
    while (from < piece.size()) {
        qsizetype end = from;
        while (end < piece.size() && piece.at(end) != u'\n' && piece.at(end) != u'\r')
            ++end;
        if (end == piece.size()) {
            appendPending(piece.sliced(from));
            return;
        }
        // A line that lies whole in this piece is passed on as a view, without a copy; only one
        // begun earlier goes through m_pending.
        if (m_pending.isEmpty() && !m_skipping) {
            if (end - from <= maxLineLength)
                addLine(piece.sliced(from, end - from));
        } else {
            appendPending(piece.sliced(from, end - from));
            if (!m_skipping)
                addLine(m_pending);
            // The line end closes an overlong line as well, so reading resumes with the next one.
            m_pending.clear();
            m_skipping = false;
        }
        if (piece.at(end) == u'\r') {
            if (end + 1 == piece.size())
                m_afterCR = true;
            else if (piece.at(end + 1) == u'\n')
                ++end;
        }
        from = end + 1;
    }
}

void Reader::appendPending(QStringView part)
{
    if (m_skipping)
        return;
    // The sum is tested before appending, so m_pending never grows past the limit: 65000 held and
    // 1000 more make 66000, over 65536, and the rest of that line is skipped.
    if (m_pending.size() + part.size() > maxLineLength) {
        // Passed over without being kept: no export writes a line so long.
        m_skipping = true;
        m_pending = QString();
        return;
    }
    m_pending.append(part);
}

// Ends the reading of one export. The section states and the names already seen are not reset, so
// another export needs a new Reader.
Session Reader::finish()
{
    // The text after the last line end is a line too, even when empty.
    if (!m_skipping)
        addLine(m_pending);
    m_pending = QString();
    m_skipping = false;
    return std::exchange(m_session, Session{});
}

void Reader::addLine(QStringView line)
{
    // The first timecode format named anywhere gives the rate.
    if (!m_fpsSeen && line.startsWith(QLatin1String("TIMECODE FORMAT:"))) {
        m_fpsSeen = true;
        m_session.rate = frameRate(line);
        m_session.fps = m_session.rate.timebase();
    }
    if (line.startsWith(QLatin1String("SAMPLE RATE:"))) {
        bool ok = false;
        const double rate = trimmedLine(line.sliced(12)).toDouble(&ok);
        // A rate that does not read or lies outside this range leaves the value held before, at
        // first 48000. A fraction is cut off.
        if (ok && rate >= 1 && rate <= 1e7)
            m_session.sampleRate = qint64(rate);
    } else if (line.startsWith(QLatin1String("SESSION START TIMECODE:"))) {
        m_session.startTimecode = trimmedLine(line.sliced(23));
    }
    // With both sections over, only the header values above can still matter, so the rest of a
    // long export is not trimmed or split.
    if (m_online == Section::After && m_listing == Section::After)
        return;
    const QString trimmed = trimmedLine(line);
    // Both get the same line because one heading can serve both: "T R A C K  L I S T I N G" ends
    // the online files and opens the track listing.
    takeOnlineFile(line, trimmed);
    takeTrackLine(line, trimmed);
}

void Reader::takeOnlineFile(QStringView line, const QString &trimmed)
{
    if (m_online == Section::Before) {
        if (trimmed.contains(QLatin1String("O N L I N E  F I L E S  I N  S E S S I O N")))
            m_online = Section::Inside;
        return;
    }
    if (m_online == Section::After || trimmed.isEmpty() || trimmed.startsWith(QLatin1String("Filename")))
        return;
    if (isSectionHeading(trimmed)) {
        m_online = Section::After;
        return;
    }
    // The untrimmed line is split, since trimming would remove leading tabs and shift the columns.
    const QList<QStringView> columns = line.split(u'\t');
    if (columns.size() < 2)
        return;
    const QString name = trimmedLine(columns.first());
    // The set answers whether a name was listed before, while the list keeps the order of first
    // listing.
    if (!name.isEmpty() && !m_seenFiles.contains(name)) {
        m_seenFiles.insert(name);
        m_session.fileNames.append(name);
    }
}

void Reader::takeTrackLine(QStringView line, const QString &trimmed)
{
    if (m_listing == Section::Before) {
        if (trimmed.contains(QLatin1String("T R A C K  L I S T I N G")))
            m_listing = Section::Inside;
        return;
    }
    if (m_listing == Section::After)
        return;
    if (trimmed.contains(QLatin1String("M A R K E R S  L I S T I N G"))) {
        m_listing = Section::After;
        return;
    }
    if (trimmed.contains(QLatin1String("P L U G - I N S  L I S T I N G"))) {
        // A plug-ins heading met before any clip was taken does not end the listing, so the tracks
        // after it are still read.
        if (!m_session.clips.isEmpty())
            m_listing = Section::After;
        return;
    }
    if (trimmed.startsWith(QLatin1String("TRACK NAME:"))) {
        // The lines between a track's name and its column heading describe the track, so none is
        // taken as a clip until that heading comes.
        m_takingClips = false;
        return;
    }
    if (trimmed.startsWith(QLatin1String("CHANNEL")) && trimmed.contains(QLatin1String("CLIP NAME"))) {
        m_takingClips = true;
        // The columns are found by their names: a default export writes STATE seventh, one with
        // time stamps eighth.
        QStringList names;
        for (const QStringView column : line.split(u'\t'))
            names.append(trimmedLine(column));
        // A column the heading does not name is looked for at its usual place.
        const auto at = [&names](const char *name, qsizetype fallback) {
            const qsizetype found = names.indexOf(QLatin1String(name));
            return found >= 0 ? found : fallback;
        };
        m_columns.clipName = at("CLIP NAME", 2);
        m_columns.start = at("START TIME", 3);
        m_columns.end = at("END TIME", 4);
        const qsizetype state = names.indexOf(QLatin1String("STATE"));
        // Without a STATE heading the default position must be cleared, or another column would be
        // read as the state.
        m_columns.state = state >= 0 ? std::optional(state) : std::nullopt;
        return;
    }
    if (!m_takingClips || trimmed.isEmpty())
        return;
    QStringList columns;
    for (const QStringView column : line.split(u'\t'))
        columns.append(trimmedLine(column));
    // Covers the furthest column read below, so that at() stays in range: an end time in column 7
    // needs 8 columns, and the usual layout needs 6.
    const qsizetype needed = std::max({qsizetype(6), m_columns.clipName + 1, m_columns.start + 1, m_columns.end + 1});
    if (columns.size() < needed)
        return;
    // The state may be absent from a short row without losing the clip, which then counts as
    // unmuted.
    const bool hasState = m_columns.state && columns.size() > *m_columns.state;
    PTClip clip{columns.at(m_columns.clipName), columns.at(m_columns.start), columns.at(m_columns.end),
                hasState ? columns.at(*m_columns.state) : QStringLiteral("Unmuted")};
    if (clip.clipName.isEmpty() || clip.state == u"Muted")
        return;
    m_session.clips.append(clip);
}

Session read(const QString &text)
{
    Reader reader;
    reader.addText(text);
    return reader.finish();
}

qint64 tcToFrames(const QString &tc, qint64 fps)
{
    QString text = trimmedLine(tc);
    // Subframes follow the frames after a ".": only when four fields stand before it.
    if (const qsizetype dot = text.lastIndexOf(u'.'); dot > 0) {
        const QStringView before = QStringView(text).first(dot);
        if (before.count(u':') + before.count(u';') == 3)
            text.truncate(dot);
    }
    // Drop-frame timecode marks its frames field with ";" (or "."), and exists only at the
    // 29.97 and 59.94 rates, counted at 30 and 60.
    const qsizetype lastColon = text.lastIndexOf(u':');
    const qsizetype dropMark = std::max(text.lastIndexOf(u';'), text.lastIndexOf(u'.'));
    const bool dropFrame = dropMark > lastColon;
    if (dropFrame) {
        if (fps <= 0 || fps % 30 != 0 || fps > 120)
            return -1;
        // The mark becomes a colon so that the split below finds four fields.
        text[dropMark] = u':';
    }
    const QStringList parts = text.split(u':');
    if (parts.size() != 4)
        return -1;
    std::array<qint64, 4> values{};
    for (int i = 0; i < 4; ++i) {
        const auto value = wholeNumber(parts.at(i));
        if (!value)
            return -1;
        values[i] = *value;
    }
    // ((H x 3600 + M x 60 + S) x fps) + F, refused where a step leaves 64 bits.
    const auto [hours, minutes, secs, frame] = values;
    // At 24, "01:00:08:00" gives (3600 + 8) x 24 + 0 = 86592.
    qint64 total = 0;
    qint64 part = 0;
    if (__builtin_mul_overflow(hours, qint64(3600), &total) || __builtin_mul_overflow(minutes, qint64(60), &part)
        || __builtin_add_overflow(total, part, &total) || __builtin_add_overflow(total, secs, &total)
        || __builtin_mul_overflow(total, fps, &total) || __builtin_add_overflow(total, frame, &total))
        return -1;
    if (!dropFrame)
        return total;
    // Drop-frame numbering skips the first fps/15 frame numbers of every minute but each tenth.
    qint64 allMinutes = 0;
    qint64 skipped = 0;
    // At 30, "00:01:00;02" counts 1802, less 2 for the one minute that skips, which is 1800.
    // "01:00:00;00" counts 108000, less 2 x (60 - 6) = 108, which is 107892.
    if (__builtin_mul_overflow(hours, qint64(60), &allMinutes) || __builtin_add_overflow(allMinutes, minutes, &allMinutes)
        || __builtin_mul_overflow(fps / 15, allMinutes - allMinutes / 10, &skipped)
        || __builtin_sub_overflow(total, skipped, &total))
        return -1;
    return total;
}

// The number of fields tells the first two apart: "01:00:00.00" has four and is timecode,
// "0:08.000" has three and is min:secs. The patterns are anchored at both ends, so stray text
// around a time makes it Unknown, unless it holds a "|".
TimeFormat timeFormat(const QString &time)
{
    static const QRegularExpression timecode(QStringLiteral("^-?\\d+[:;.]\\d+[:;.]\\d+[:;.]\\d+(\\.\\d+)?$"));
    static const QRegularExpression minSecs(QStringLiteral("^\\d+:\\d+\\.\\d+$"));
    static const QRegularExpression samples(QStringLiteral("^\\d+$"));
    static const QRegularExpression feetFrames(QStringLiteral("^-?\\d+\\+\\d+(\\.\\d+)?$"));
    const QString text = trimmedLine(time);
    if (timecode.match(text).hasMatch())
        return TimeFormat::Timecode;
    if (minSecs.match(text).hasMatch())
        return TimeFormat::MinSecs;
    if (samples.match(text).hasMatch())
        return TimeFormat::Samples;
    if (feetFrames.match(text).hasMatch())
        return TimeFormat::FeetFrames;
    if (text.contains(u'|'))
        return TimeFormat::BarsBeats;
    return TimeFormat::Unknown;
}

QString formatName(TimeFormat format)
{
    switch (format) {
    case TimeFormat::Timecode:
        return QStringLiteral("timecode");
    case TimeFormat::MinSecs:
        return QStringLiteral("min:secs");
    case TimeFormat::Samples:
        return QStringLiteral("samples");
    case TimeFormat::FeetFrames:
        return QStringLiteral("feet+frames");
    case TimeFormat::BarsBeats:
        return QStringLiteral("bars|beats");
    case TimeFormat::Unknown:
        break;
    }
    return QStringLiteral("an unknown time format");
}

std::optional<qint64> timeToFrames(const QString &time, const Session &session)
{
    const QString text = trimmedLine(time);
    const FrameRate &rate = session.rate;
    // Seconds from the session's start, as frames at the timebase counted from its start timecode.
    const auto fromStart = [&session, &rate](long double seconds) -> std::optional<qint64> {
        // The small addend keeps a product that lands just under a whole number from losing a
        // frame. Eight seconds are 192 frames at 24, and 239 at 30000/1001, where 239.76 is
        // rounded down.
        const long double frames = std::floor(seconds * rate.numerator / rate.denominator + 1e-9L);
        // Written as a negation so that a NaN is refused too; the upper bound keeps the conversion
        // to qint64 in range.
        if (!(frames >= 0 && frames < 4.0e18L))
            return std::nullopt;
        qint64 origin = 0;
        // An unreadable start timecode gives -1 and counts as 0. With a start of "01:00:00:00" at
        // 24, eight seconds become 86400 + 192 = 86592, the number that timecode "01:00:08:00"
        // gives.
        if (!session.startTimecode.isEmpty())
            origin = std::max<qint64>(tcToFrames(session.startTimecode, session.fps), 0);
        qint64 total = 0;
        if (__builtin_add_overflow(origin, qint64(frames), &total))
            return std::nullopt;
        return total;
    };
    switch (timeFormat(text)) {
    case TimeFormat::Timecode: {
        const qint64 frames = tcToFrames(text, session.fps);
        return frames >= 0 ? std::optional(frames) : std::nullopt;
    }
    case TimeFormat::MinSecs: {
        const QStringList parts = text.split(u':');
        long double seconds = 0;
        // Each field multiplies what stands before it by 60: "1:08.500" gives 1 x 60 + 8.5 = 68.5
        // seconds. The pattern has already ensured that both fields are numbers.
        for (const QString &part : parts)
            seconds = seconds * 60 + part.toDouble();
        return fromStart(seconds);
    }
    case TimeFormat::Samples: {
        bool ok = false;
        const qint64 samples = text.toLongLong(&ok);
        // A digit string can still be too long for 64 bits, and the rate is a divisor. At 48000,
        // "384000" is 8 seconds.
        if (!ok || session.sampleRate < 1)
            return std::nullopt;
        return fromStart(static_cast<long double>(samples) / session.sampleRate);
    }
    case TimeFormat::FeetFrames: {
        // 35 mm film: sixteen frames to the foot, counted at the timecode's rate.
        const QStringList parts = text.split(u'+');
        const std::optional<qint64> feet = wholeNumber(parts.at(0));
        // Subframes after the dot are dropped, as they are for timecode.
        const std::optional<qint64> frames = wholeNumber(parts.at(1).section(u'.', 0, 0));
        qint64 total = 0;
        if (!feet || !frames || *feet < 0 || __builtin_mul_overflow(*feet, qint64(16), &total)
            || __builtin_add_overflow(total, *frames, &total))
            return std::nullopt;
        // The frames are turned into seconds only so that fromStart can add the origin; it
        // multiplies the rate back in. "12+08" is 12 x 16 + 8 = 200 frames past the start.
        return fromStart(static_cast<long double>(total) * rate.denominator / rate.numerator);
    }
    case TimeFormat::BarsBeats:
    case TimeFormat::Unknown:
        break;
    }
    return std::nullopt;
}

QString resolveClipFile(const QString &clipName, const QStringList &fileNames)
{
    return ClipFileResolver(fileNames).resolve(clipName);
}

} // namespace ProToolsSessionText
