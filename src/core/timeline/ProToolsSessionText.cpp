#include "ProToolsSessionText.h"

#include "PathText.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

namespace ProToolsSessionText {

namespace {

// Trimmed as the export is padded: blanks, the other space separators and tabs at both ends.
QString trimmedLine(const QString &line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (from < to && blank(line.at(from)))
        ++from;
    while (to > from && blank(line.at(to - 1)))
        --to;
    return line.sliced(from, to - from);
}

std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

qint64 frameRate(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("TIMECODE FORMAT:")))
            continue;
        QString value = line;
        value.remove(QStringLiteral("TIMECODE FORMAT:\t"));
        value = trimmedLine(value);
        const QString word = value.split(u' ').first();
        if (const auto rate = wholeNumber(word); rate && *rate > 0)
            return *rate;
        return value.contains(QLatin1String("29.97")) ? 30 : 24;
    }
    return 24;
}

bool isSectionHeading(const QString &trimmed)
{
    return trimmed.contains(QLatin1String("  ")) && trimmed == trimmed.toUpper() && trimmed.size() >= 11
        && !trimmed.contains(u'\t') && !trimmed.contains(u'.');
}

QStringList onlineFiles(const QStringList &lines)
{
    QStringList names;
    QSet<QString> seen;
    bool inSection = false;
    for (const QString &line : lines) {
        const QString trimmed = trimmedLine(line);
        if (!inSection) {
            inSection = trimmed.contains(QLatin1String("O N L I N E  F I L E S  I N  S E S S I O N"));
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("Filename")))
            continue;
        if (isSectionHeading(trimmed))
            break;
        const QStringList columns = line.split(u'\t');
        if (columns.size() < 2)
            continue;
        const QString name = trimmedLine(columns.first());
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

QList<PTClip> trackClips(const QStringList &lines)
{
    QList<PTClip> clips;
    bool inListing = false;
    bool takingClips = false;
    for (const QString &line : lines) {
        const QString trimmed = trimmedLine(line);
        if (!inListing) {
            inListing = trimmed.contains(QLatin1String("T R A C K  L I S T I N G"));
            continue;
        }
        if (trimmed.contains(QLatin1String("M A R K E R S  L I S T I N G")))
            break;
        if (trimmed.contains(QLatin1String("P L U G - I N S  L I S T I N G"))) {
            if (!clips.isEmpty())
                break;
            continue;
        }
        if (trimmed.startsWith(QLatin1String("TRACK NAME:"))) {
            takingClips = false;
            continue;
        }
        if (trimmed.startsWith(QLatin1String("CHANNEL")) && trimmed.contains(QLatin1String("CLIP NAME"))) {
            takingClips = true;
            continue;
        }
        if (!takingClips || trimmed.isEmpty())
            continue;
        QStringList columns = line.split(u'\t');
        for (QString &column : columns)
            column = trimmedLine(column);
        if (columns.size() < 6)
            continue;
        PTClip clip{columns.at(2), columns.at(3), columns.at(4),
                    columns.size() >= 8 ? columns.at(7) : QStringLiteral("Unmuted")};
        if (clip.clipName.isEmpty() || clip.state == u"Muted")
            continue;
        clips.append(clip);
    }
    return clips;
}

} // namespace

Session read(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);
    Session session;
    session.fps = frameRate(lines);
    session.fileNames = onlineFiles(lines);
    session.clips = trackClips(lines);
    return session;
}

qint64 tcToFrames(const QString &tc, qint64 fps)
{
    const QStringList parts = trimmedLine(tc).split(u':');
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
    return total;
}

QString resolveClipFile(const QString &clipName, const QStringList &fileNames)
{
    if (fileNames.isEmpty())
        return clipName;
    QHash<QString, QString> byStem;
    for (const QString &name : fileNames) {
        const QString stem = PathText::withoutExtension(name);
        if (!byStem.contains(stem))
            byStem.insert(stem, name); // of two files sharing a stem, the first listed
    }
    if (const auto exact = byStem.constFind(clipName); exact != byStem.cend())
        return *exact;
    static const QRegularExpression take(QStringLiteral("_\\d+$"));
    QString withoutTake = clipName;
    withoutTake.remove(take);
    if (const auto found = byStem.constFind(withoutTake); found != byStem.cend())
        return *found;
    // Of several stems the clip's name begins with, the longest says most.
    QString best;
    qsizetype bestLength = -1;
    for (auto it = byStem.cbegin(); it != byStem.cend(); ++it) {
        if (clipName.startsWith(it.key()) && it.key().size() > bestLength) {
            best = it.value();
            bestLength = it.key().size();
        }
    }
    return bestLength >= 0 ? best : clipName;
}

} // namespace ProToolsSessionText
