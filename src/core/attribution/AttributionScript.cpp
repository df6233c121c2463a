#include "core/attribution/AttributionScript.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace AttributionFormatter {

namespace {

const QByteArray BeginMarker = QByteArrayLiteral("-- %%CORVANTIS_FORMAT_BEGIN%%");
const QByteArray EndMarker = QByteArrayLiteral("-- %%CORVANTIS_FORMAT_END%%");

// A Lua string literal. A raw line feed or carriage return would end the string and break the
// script when Resolve loads it, so both are escaped; tabs and non-ASCII text pass as they are.
QString luaQuoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// From the begin marker through the end marker, without a final line feed.
QString luaConfigBlock(const Defaults &settings, const QString &storePath)
{
    QStringList lines;
    lines << QString::fromLatin1(BeginMarker)
          << QStringLiteral("SIDECAR_PATH = ") + luaQuoted(storePath)
          << QStringLiteral("local FORMAT = {");
    for (FormatType type : allFormatTypes) {
        const QString key = toString(type).leftJustified(8, QLatin1Char(' '));
        lines << QStringLiteral("    ") + key + QStringLiteral("= ") + luaQuoted(formatString(settings, type))
                + QLatin1Char(',');
    }
    lines << QStringLiteral("}") << QString::fromLatin1(EndMarker);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

std::optional<QString> luaPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/DaVinciResolve/Fusion/Scripts/Edit/Brontaq.lua");
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return path;
}

void writeLuaConfig(const Defaults &settings, const QString &path, const QString &storePath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray script = file.readAll();
    if (file.error() != QFileDevice::NoError || !isUtf8(script))
        return;
    file.close();

    // The markers are ASCII, so the splice works on the bytes and leaves everything around the
    // block exactly as it was.
    const qsizetype begin = script.indexOf(BeginMarker);
    const qsizetype end = script.indexOf(EndMarker);
    if (begin < 0 || end < 0 || end < begin)
        return;
    script.replace(begin, end + EndMarker.size() - begin, luaConfigBlock(settings, storePath).toUtf8());
    AtomicFile::write(path, script);
}

} // namespace AttributionFormatter
