/*
 * Reads the download log as text and walks its rows for checks that ask whether a file is already
 * known. The text from readLogText goes to scanRows, which finds lines by plain text search,
 * parses them and hands them to the caller's test. loggedFile trims the descriptive cells of a
 * row, and rebuiltMetadata makes a record from them. Nothing is kept between calls, so only the
 * values passed along tie the steps together.
 */
#include "core/adoption/KnownFileCheck.h"

#include "core/adoption/FilenameAnalysis.h"
#include "core/adoption/MetadataFetch.h"
#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"

#include <QFile>
#include <QStringDecoder>

namespace KnownFileCheck {

bool isValid(const QString &value)
{
    return !value.isEmpty() && value != QLatin1String("NA");
}

std::optional<QString> readLogText(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partial
    // log from a whole one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // The error state is known only after decoding; without this test invalid bytes would pass on
    // as replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString cellText(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto trims = [](QChar c) { return c == u'"' || c.isSpace(); };
    while (start < end && trims(text.at(start)))
        ++start;
    while (end > start && trims(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

namespace {

// Where the line that holds `position` begins and ends (before its "\n").
std::pair<qsizetype, qsizetype> lineAround(const QString &text, qsizetype position)
{
    // Position 0 needs its own case, because lastIndexOf takes -1 as "from the last character". In
    // "ab\ncd" position 4 finds the break at 2, so the line runs from 3 to 5.
    const qsizetype start = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
    qsizetype end = text.indexOf(u'\n', position);
    if (end < 0)
        end = text.size();
    return {start, end};
}

} // namespace

bool scanRows(const QString &wholeText, const QList<QStringMatcher> &needles,
              const std::function<bool(const LoggedRow &row)> &take)
{
    // Past the header, when there is one, and short of a last row cut short, which never counts.
    const QString logText = wholeText.left(CSVLogger::countedLength(wholeText));
    qsizetype from = CSVLogger::rowsStart(logText);
    if (from >= logText.size())
        return false;
    const LogColumns columns = LogColumns::ofLog(logText.first(from).toUtf8());
    if (needles.isEmpty()) {
        while (from < logText.size()) {
            const auto [start, end] = lineAround(logText, from);
            if (take(CSVLogger::parseRow(logText.mid(start, end - start), columns)))
                return true;
            from = end + 1;
        }
        return false;
    }
    // Each needle's next place at or after `from`, found again only once the scan has passed it.
    QList<qsizetype> places(needles.size(), -2);
    while (from < logText.size()) {
        qsizetype next = -1;
        for (qsizetype i = 0; i < needles.size(); ++i) {
            // -2 means not searched yet and -1 means no further hit, so a needle that has run out
            // is not searched again. With hits at 40 and 900 and a line ending at 60, only the
            // first needle is searched again from 61.
            if (places[i] == -2 || (places[i] >= 0 && places[i] < from))
                places[i] = needles.at(i).indexIn(logText, from);
            if (places[i] >= 0 && (next < 0 || places[i] < next))
                next = places[i];
        }
        if (next < 0)
            return false;
        const auto [start, end] = lineAround(logText, next);
        if (take(CSVLogger::parseRow(logText.mid(start, end - start), columns)))
            return true;
        // Going on after the whole line hands a row to `take` once, even when it holds several
        // needles.
        from = end + 1;
    }
    return false;
}

LoggedFile loggedFile(const LoggedRow &row)
{
    return {cellText(row.row.handle), cellText(row.row.displayName), cellText(row.row.title),
            cellText(row.row.uploadDate)};
}

std::optional<VideoMetadata> rebuiltMetadata(const QString &id, const LoggedFile &row, const QString &address,
                                             const QString &filename)
{
    if (id.isEmpty())
        return std::nullopt;
    VideoMetadata metadata;
    metadata.videoId = id;
    metadata.title = row.title.isEmpty() ? ExternalFileAdoption::withoutExtension(filename) : row.title;
    if (isValid(row.handle))
        metadata.uploaderId = row.handle;
    const QString channel = row.displayName.isEmpty() ? row.handle : row.displayName;
    if (isValid(channel)) {
        metadata.channel = channel;
        metadata.uploader = channel;
    }
    metadata.uploadDate = row.uploadDate.isEmpty() ? QStringLiteral("NA") : row.uploadDate;
    // The codec comes from the extension alone: "song.MP3" gives "none" and "clip.mkv" gives
    // "avc1".
    metadata.vcodec = MetadataFetch::isAudioFilename(filename) ? QStringLiteral("none") : QStringLiteral("avc1");
    metadata.duration = 0;
    metadata.webpageURL = address;
    return metadata;
}

} // namespace KnownFileCheck
