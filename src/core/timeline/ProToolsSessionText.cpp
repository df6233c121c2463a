#include "core/timeline/ProToolsSessionText.h"

#include "core/timeline/ClipFileResolver.h"
#include "core/timeline/PathText.h"
#include "core/timeline/TimelineParseResult.h"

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

std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// The rate a "TIMECODE FORMAT:" line names, 24 when it names none that can be used.
qint64 frameRate(QStringView line)
{
    QString value = line.toString();
    value.remove(QStringLiteral("TIMECODE FORMAT:\t"));
    value = trimmedLine(value);
    const QString word = value.split(u' ').first();
    if (const auto rate = wholeNumber(word); rate && *rate > 0)
        return *rate <= TimelineParseResult::maxFps ? *rate : 24;
    // The fractional rates count frames at the whole rate above them: 23.976 at 24, 29.97
    // at 30, 59.94 at 60.
    bool ok = false;
    const double fractional = word.toDouble(&ok);
    if (ok && fractional >= 1 && fractional <= double(TimelineParseResult::maxFps))
        return qint64(std::ceil(fractional));
    return 24;
}

bool isSectionHeading(const QString &trimmed)
{
    return trimmed.contains(QLatin1String("  ")) && trimmed == trimmed.toUpper() && trimmed.size() >= 11
        && !trimmed.contains(u'\t') && !trimmed.contains(u'.');
}

} // namespace

void Reader::addText(QStringView piece)
{
    qsizetype from = 0;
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
        if (m_pending.isEmpty() && !m_skipping) {
            if (end - from <= maxLineLength)
                addLine(piece.sliced(from, end - from));
        } else {
            appendPending(piece.sliced(from, end - from));
            if (!m_skipping)
                addLine(m_pending);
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
    if (m_pending.size() + part.size() > maxLineLength) {
        // Passed over without being kept: no export writes a line so long.
        m_skipping = true;
        m_pending = QString();
        return;
    }
    m_pending.append(part);
}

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
        m_session.fps = frameRate(line);
    }
    if (m_online == Section::After && m_listing == Section::After)
        return;
    const QString trimmed = trimmedLine(line);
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
    const QList<QStringView> columns = line.split(u'\t');
    if (columns.size() < 2)
        return;
    const QString name = trimmedLine(columns.first());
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
        if (!m_session.clips.isEmpty())
            m_listing = Section::After;
        return;
    }
    if (trimmed.startsWith(QLatin1String("TRACK NAME:"))) {
        m_takingClips = false;
        return;
    }
    if (trimmed.startsWith(QLatin1String("CHANNEL")) && trimmed.contains(QLatin1String("CLIP NAME"))) {
        m_takingClips = true;
        return;
    }
    if (!m_takingClips || trimmed.isEmpty())
        return;
    QStringList columns;
    for (const QStringView column : line.split(u'\t'))
        columns.append(trimmedLine(column));
    if (columns.size() < 6)
        return;
    PTClip clip{columns.at(2), columns.at(3), columns.at(4), columns.size() >= 8 ? columns.at(7) : QStringLiteral("Unmuted")};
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
    // Drop-frame timecode marks its frames field with ";" (or "."), and exists only at the
    // 29.97 and 59.94 rates, counted at 30 and 60.
    const qsizetype lastColon = text.lastIndexOf(u':');
    const qsizetype dropMark = std::max(text.lastIndexOf(u';'), text.lastIndexOf(u'.'));
    const bool dropFrame = dropMark > lastColon;
    if (dropFrame) {
        if (fps <= 0 || fps % 30 != 0 || fps > 120)
            return -1;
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
    if (__builtin_mul_overflow(hours, qint64(60), &allMinutes) || __builtin_add_overflow(allMinutes, minutes, &allMinutes)
        || __builtin_mul_overflow(fps / 15, allMinutes - allMinutes / 10, &skipped)
        || __builtin_sub_overflow(total, skipped, &total))
        return -1;
    return total;
}

QString resolveClipFile(const QString &clipName, const QStringList &fileNames)
{
    return ClipFileResolver(fileNames).resolve(clipName);
}

} // namespace ProToolsSessionText
