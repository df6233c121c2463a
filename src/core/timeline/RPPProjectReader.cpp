#include "core/timeline/RPPProjectReader.h"

#include "core/timeline/PathText.h"
#include "core/timeline/SameFileIds.h"

#include <QStringList>

#include <cmath>
#include <cstring>

namespace RPPProjectReader {

namespace {

// "TIMEMODE 1 5 -1 30 0 0 -1": the rate is the fifth field, the keyword counted first; nothing
// when the line gives none from 1 to maxFps.
std::optional<qint64> frameRate(QByteArrayView line)
{
    qsizetype field = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        while (at < line.size() && line.at(at) == ' ')
            ++at;
        qsizetype end = at;
        while (end < line.size() && line.at(end) != ' ')
            ++end;
        if (end > at && field++ == 4) {
            bool ok = false;
            const qint64 rate = line.sliced(at, end - at).toLongLong(&ok, 10);
            if (ok && rate > 0 && rate <= TimelineParseResult::maxFps)
                return rate;
            return std::nullopt;
        }
        at = end;
    }
    return std::nullopt;
}

double secondsValue(QByteArrayView text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

// A time in seconds as a whole frame number at `fps`, truncated toward zero; nothing when it is
// not finite or beyond 64 bits.
std::optional<qint64> framesAt(double seconds, qint64 fps)
{
    const double frames = std::trunc(seconds * double(fps));
    // 2^63 is exactly representable; every double below it in magnitude fits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(frames) || frames >= limit || frames < -limit)
        return std::nullopt;
    return qint64(frames);
}

QString quotedValue(QByteArrayView value)
{
    if (!value.startsWith('"'))
        return QString::fromUtf8(value);
    const qsizetype close = value.indexOf('"', 1);
    return QString::fromUtf8(close < 0 ? value : value.sliced(1, close - 1));
}

} // namespace

void Reader::addLine(QByteArrayView rawLine)
{
    const QByteArrayView line = rawLine.trimmed();
    if (line.startsWith('<')) {
        m_openedBlock = true;
        ++m_depth;
        if (line.startsWith("<ITEM") && m_itemDepth == 0) {
            m_item = Item{};
            m_itemDepth = m_depth;
        }
    } else if (line == ">") {
        if (m_itemDepth >= 1 && m_depth == m_itemDepth)
            closeItem();
        --m_depth;
    } else if (line.startsWith("TIMEMODE ")) {
        if (!m_timeModeSeen) {
            m_timeModeSeen = true;
            m_fps = frameRate(line).value_or(24);
        }
    } else if (m_itemDepth < 1) {
        return;
    } else if (line.startsWith("POSITION ")) {
        m_item.position = secondsValue(line.sliced(9));
    } else if (line.startsWith("LENGTH ")) {
        m_item.length = secondsValue(line.sliced(7));
    } else if (line.startsWith("NAME ") && m_depth == m_itemDepth) {
        const QByteArrayView value = line.sliced(5);
        m_item.name = QString::fromUtf8(value.size() >= 2 && value.startsWith('"') && value.endsWith('"')
                                            ? value.sliced(1, value.size() - 2)
                                            : value);
    } else if (line.startsWith("FILE ")) {
        m_item.file = quotedValue(line.sliced(5));
    }
}

void Reader::closeItem()
{
    m_itemDepth = 0;
    // An item without a media file (a timecode generator, an empty or in-project MIDI item, a video
    // processor) plays no file.
    if (m_item.file.isEmpty())
        return;
    const QString &key = m_item.file;
    auto at = m_fileAt.constFind(key);
    if (at == m_fileAt.cend()) {
        const QString name = m_item.name.isEmpty() ? PathText::lastComponent(m_item.file) : m_item.name;
        at = m_fileAt.insert(key, m_files.size());
        m_files.append(TimelineFile{key, name, m_item.file});
    }
    // Kept in seconds: the rate may be named after the items.
    m_times.append(ItemTime{*at, m_item.position, m_item.length});
}

Read Reader::finish()
{
    Read result;
    TimelineParseResult &parsed = result.parsed;
    parsed.setRate(FrameRate::fromTimebase(m_fps).value_or(FrameRate{}));
    for (const ItemTime &time : std::as_const(m_times)) {
        const auto start = framesAt(time.position, parsed.fps);
        const auto end = framesAt(time.position + time.length, parsed.fps);
        if (start && end && *start < *end)
            parsed.clipUsages[m_files.at(time.file).id].append(FrameRange{*start, *end});
    }
    result.incomplete = !m_openedBlock || m_depth != 0;
    parsed.files = std::move(m_files);
    SameFileIds::merge(parsed);
    return result;
}

Read read(const QString &text)
{
    Reader reader;
    const QByteArray utf8 = text.toUtf8();
    qsizetype from = 0;
    for (qsizetype feed; (feed = utf8.indexOf('\n', from)) >= 0; from = feed + 1)
        reader.addLine(QByteArrayView(utf8).sliced(from, feed - from));
    reader.addLine(QByteArrayView(utf8).sliced(from));
    return reader.finish();
}

std::optional<Read> readFile(QIODevice &file)
{
    // A line feed never lies inside a UTF-8 sequence, so each line is checked on its own, and a
    // long line that is passed over is never checked.
    constexpr qint64 kPieceBytes = 1 << 20;
    Reader reader;
    QByteArray piece(kPieceBytes + maxLineBytes, Qt::Uninitialized);
    qsizetype carried = 0; // the start of a line, from the last piece
    bool skipping = false;  // the line begun is too long to read
    const auto take = [&reader](QByteArrayView line) {
        if (!line.isValidUtf8())
            return false;
        reader.addLine(line);
        return true;
    };
    for (;;) {
        const qint64 got = file.read(piece.data() + carried, kPieceBytes);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        const char *const begin = piece.constData();
        const char *const end = begin + carried + got;
        const char *from = begin;
        while (const char *feed = static_cast<const char *>(std::memchr(from, '\n', size_t(end - from)))) {
            if (!skipping && feed - from <= maxLineBytes && !take(QByteArrayView(from, feed)))
                return std::nullopt;
            skipping = false;
            from = feed + 1;
        }
        carried = end - from;
        if (skipping || carried > maxLineBytes) {
            skipping = true;
            carried = 0;
        } else if (from != begin) {
            std::memmove(piece.data(), from, size_t(carried));
        }
    }
    if (!skipping && carried > 0 && !take(QByteArrayView(piece.constData(), carried)))
        return std::nullopt;
    return reader.finish();
}
} // namespace RPPProjectReader
