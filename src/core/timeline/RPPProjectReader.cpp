#include "RPPProjectReader.h"

#include "PathText.h"

#include <QStringList>
#include <QStringTokenizer>

#include <cmath>

namespace RPPProjectReader {

namespace {

// "TIMEMODE 1 5 -1 30 0 0 -1": the rate is the fifth field, the keyword counted first; nothing
// when the line gives none from 1 to maxFps.
std::optional<qint64> frameRate(QStringView line)
{
    qsizetype field = 0;
    for (const QStringView part : line.tokenize(u' ', Qt::SkipEmptyParts)) {
        if (field++ < 4)
            continue;
        bool ok = false;
        const qint64 rate = part.toLongLong(&ok, 10);
        if (ok && rate > 0 && rate <= TimelineParseResult::maxFps)
            return rate;
        return std::nullopt;
    }
    return std::nullopt;
}

double secondsValue(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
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

QString quotedValue(QStringView value)
{
    if (!value.startsWith(u'"'))
        return value.toString();
    const qsizetype close = value.indexOf(u'"', 1);
    return close < 0 ? value.toString() : value.sliced(1, close - 1).toString();
}

} // namespace

void Reader::addLine(QStringView rawLine)
{
    const QStringView line = rawLine.trimmed();
    if (line.startsWith(u'<')) {
        m_openedBlock = true;
        ++m_depth;
        if (line.startsWith(QLatin1String("<ITEM")) && m_itemDepth == 0) {
            m_item = Item{};
            m_itemDepth = m_depth;
        }
    } else if (line == u">") {
        if (m_itemDepth >= 1 && m_depth == m_itemDepth)
            closeItem();
        --m_depth;
    } else if (line.startsWith(QLatin1String("TIMEMODE "))) {
        if (!m_timeModeSeen) {
            m_timeModeSeen = true;
            m_fps = frameRate(line).value_or(24);
        }
    } else if (m_itemDepth < 1) {
        return;
    } else if (line.startsWith(QLatin1String("POSITION "))) {
        m_item.position = secondsValue(line.sliced(9));
    } else if (line.startsWith(QLatin1String("LENGTH "))) {
        m_item.length = secondsValue(line.sliced(7));
    } else if (line.startsWith(QLatin1String("NAME ")) && m_depth == m_itemDepth) {
        const QStringView value = line.sliced(5);
        m_item.name = (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"') ? value.sliced(1, value.size() - 2)
                                                                                          : value)
                          .toString();
    } else if (line.startsWith(QLatin1String("FILE "))) {
        m_item.file = quotedValue(line.sliced(5));
    }
}

void Reader::closeItem()
{
    const QString name = m_item.name.isEmpty() ? PathText::lastComponent(m_item.file) : m_item.name;
    const QString key = m_item.file.isEmpty() ? QStringLiteral("rpp_%1").arg(++m_withoutFile) : m_item.file;
    if (!m_files.contains(key)) {
        m_files.insert(key, TimelineFile{key, name, m_item.file});
        m_order.append(key);
    }
    // Kept in seconds: the rate may be named after the items.
    m_times.append(ItemTime{key, m_item.position, m_item.length});
    m_itemDepth = 0;
}

Read Reader::finish()
{
    Read result;
    TimelineParseResult &parsed = result.parsed;
    parsed.fps = m_fps;
    for (const ItemTime &time : std::as_const(m_times)) {
        const auto start = framesAt(time.position, parsed.fps);
        const auto end = framesAt(time.position + time.length, parsed.fps);
        if (start && end && *start < *end)
            parsed.clipUsages[time.key].append(FrameRange{*start, *end});
    }
    result.incomplete = !m_openedBlock || m_depth != 0;
    parsed.files.reserve(m_order.size());
    for (const QString &key : std::as_const(m_order))
        parsed.files.append(m_files.value(key));
    return result;
}

Read read(const QString &text)
{
    Reader reader;
    for (const QStringView line : QStringView(text).tokenize(u'\n'))
        reader.addLine(line);
    return reader.finish();
}

} // namespace RPPProjectReader
