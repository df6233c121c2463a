#include "core/report/ReportTimecode.h"

#include "core/report/ReportState.h"

#include <QSet>

#include <array>
#include <charconv>

namespace ProjectAnalysis {

namespace {

const QSet<QString> &videoExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"), QStringLiteral("mov"),
        QStringLiteral("avi"), QStringLiteral("m4v"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
        QStringLiteral("wmv"), QStringLiteral("flv"), QStringLiteral("ts"), QStringLiteral("mxf")};
    return set;
}

const QSet<QString> &audioExtensionSet()
{
    static const QSet<QString> set{
        QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("aac"), QStringLiteral("flac"),
        QStringLiteral("ogg"), QStringLiteral("m4a"), QStringLiteral("aiff"), QStringLiteral("aif"),
        QStringLiteral("wma"), QStringLiteral("opus")};
    return set;
}

const QSet<QString> &imageExtensionSet()
{
    static const QSet<QString> set{
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("bmp"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("psd"), QStringLiteral("svg")};
    return set;
}

// The text after the last "." of the name's last path component; empty without one.
QString extensionOf(const QString &name)
{
    const qsizetype componentStart = name.lastIndexOf(u'/') + 1;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < componentStart ? QString() : name.mid(dot + 1);
}

} // namespace

FileCategory mediaCategory(const QString &extension)
{
    const QString lower = extension.toLower();
    if (videoExtensions().contains(lower))
        return FileCategory::Video;
    if (audioExtensionSet().contains(lower))
        return FileCategory::Audio;
    if (imageExtensionSet().contains(lower))
        return FileCategory::Image;
    return FileCategory::Other;
}

QString framesToTC(qint64 frames, qint64 fps)
{
    const qint64 rate = usableFrameRate(fps);
    const qint64 whole = frames / rate;
    // Written by hand: a report holds tens of thousands of these, and asprintf parses its format
    // each time. Each field has at least two digits, as "%02lld" gives.
    QString text;
    text.reserve(11);
    const auto field = [&text](qint64 value) {
        if (value >= 0 && value < 10)
            text += u'0';
        text += QString::number(value);
    };
    field(whole / 3600);
    text += u':';
    field((whole % 3600) / 60);
    text += u':';
    field(whole % 60);
    text += u':';
    field(frames % rate);
    return text;
}

QString framesToTC(qint64 frames, const FrameRate &rate)
{
    const qint64 timebase = usableFrameRate(rate.timebase());
    if (!rate.dropFrame || timebase % 30 != 0 || frames < 0)
        return framesToTC(frames, timebase);
    // Two frame numbers (four at 60) are skipped at each minute but every tenth: put them back,
    // then count as plain timecode does.
    const qint64 dropped = timebase / 15;
    const qint64 perTenMinutes = timebase * 600 - dropped * 9;
    const qint64 perMinute = timebase * 60 - dropped;
    const qint64 tens = frames / perTenMinutes;
    const qint64 rest = frames % perTenMinutes;
    const qint64 numbered = frames + dropped * 9 * tens + (rest > dropped ? dropped * ((rest - dropped) / perMinute) : 0);
    QString text = framesToTC(numbered, timebase);
    text[text.size() - 3] = u';';
    return text;
}

QString oneDecimal(double value)
{
    // std::to_chars rounds the exact binary value half to even, as "%.1f" does (6 frames at 24
    // are 0.2s); QString::number rounds such ties up. Neither reads the locale.
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer.data(), end.ptr - buffer.data());
}

QString secondsText(double seconds)
{
    return oneDecimal(seconds) + u's';
}

QString totalTimeText(double seconds)
{
    if (seconds < 60.0)
        return secondsText(seconds);
    const auto whole = static_cast<qint64>(seconds);
    return QString::number(whole / 60) + QStringLiteral("m ") + QString::number(whole % 60) + u's';
}

QList<FileGroup> groupFilesByType(const QStringList &names)
{
    std::array<FileGroup, 4> groups{{{QStringLiteral("video"), {}},
                                     {QStringLiteral("audio"), {}},
                                     {QStringLiteral("image"), {}},
                                     {QStringLiteral("other"), {}}}};
    for (const QString &name : names)
        groups[static_cast<size_t>(mediaCategory(extensionOf(name)))].files.append(name);
    QList<FileGroup> result;
    for (auto &group : groups) {
        if (!group.files.isEmpty())
            result.append(std::move(group));
    }
    return result;
}

} // namespace ProjectAnalysis
