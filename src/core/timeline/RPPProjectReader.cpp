#include "RPPProjectReader.h"

#include "PathText.h"

#include <QStringList>

#include <cmath>

namespace RPPProjectReader {

namespace {

qint64 frameRate(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("TIMEMODE ")))
            continue;
        const QStringList fields = line.split(u' ');
        if (fields.size() < 4)
            return 24;
        bool ok = false;
        const qint64 rate = fields.at(3).toLongLong(&ok, 10);
        return ok && rate > 0 ? rate : 24;
    }
    return 24;
}

double secondsValue(const QString &text)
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

struct Item
{
    QString name;
    QString file;
    double position = 0;
    double length = 0;
};

QString quotedValue(const QString &value)
{
    if (!value.startsWith(u'"'))
        return value;
    const qsizetype close = value.indexOf(u'"', 1);
    return close < 0 ? value : value.sliced(1, close - 1);
}

} // namespace

Read read(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();
    Read result;
    TimelineParseResult &parsed = result.parsed;
    parsed.fps = frameRate(lines);

    qint64 depth = 0;
    qint64 itemDepth = 0;
    qint64 withoutFile = 0;
    bool openedBlock = false;
    Item item;
    QStringList order;
    QHash<QString, TimelineFile> files;
    const auto closeItem = [&] {
        const QString name = item.name.isEmpty() ? PathText::lastComponent(item.file) : item.name;
        const QString key = item.file.isEmpty() ? QStringLiteral("rpp_%1").arg(++withoutFile) : item.file;
        if (!files.contains(key)) {
            files.insert(key, TimelineFile{key, name, item.file});
            order.append(key);
        }
        const auto start = framesAt(item.position, parsed.fps);
        const auto end = framesAt(item.position + item.length, parsed.fps);
        if (start && end && *start < *end)
            parsed.clipUsages[key].append(FrameRange{*start, *end});
        itemDepth = 0;
    };
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(u'<')) {
            openedBlock = true;
            ++depth;
            if (line.startsWith(QLatin1String("<ITEM")) && itemDepth == 0) {
                item = Item{};
                itemDepth = depth;
            }
        } else if (line == u">") {
            if (itemDepth >= 1 && depth == itemDepth)
                closeItem();
            --depth;
        } else if (itemDepth < 1) {
            continue;
        } else if (line.startsWith(QLatin1String("POSITION "))) {
            item.position = secondsValue(line.sliced(9));
        } else if (line.startsWith(QLatin1String("LENGTH "))) {
            item.length = secondsValue(line.sliced(7));
        } else if (line.startsWith(QLatin1String("NAME ")) && depth == itemDepth) {
            const QString value = line.sliced(5);
            item.name = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"') ? value.sliced(1, value.size() - 2)
                                                                                            : value;
        } else if (line.startsWith(QLatin1String("FILE "))) {
            item.file = quotedValue(line.sliced(5));
        }
    }
    result.incomplete = !openedBlock || depth != 0;
    parsed.files.reserve(order.size());
    for (const QString &key : std::as_const(order))
        parsed.files.append(files.value(key));
    return result;
}

} // namespace RPPProjectReader
