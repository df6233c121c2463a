/*
 * Gives the fuzz targets a throwaway home, plus helpers that turn raw input into Qt types and stop
 * the run on a failed condition. isolate() comes first: it redirects the environment before
 * building the application object and the settings, and settings() returns what it stored. A
 * target then decodes its input, may put it on disk with writeFile(), and tests results through
 * check().
 */
#include "FuzzSupport.h"

#include "core/base/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

Defaults *isolatedSettings = nullptr;

} // namespace

void isolate(int *argc, char ***argv)
{
    // Static, so the folder outlives this call. Statics are destroyed in reverse order, so at a
    // normal exit it is removed after the settings and the application are gone.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvantis-fuzz-XXXXXX"));
    if (!home.isValid())
        std::abort();
    const QString root = home.path();
    const auto set = [&](const char *name, const QString &relative) {
        const QString path = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", {});
    set("XDG_CONFIG_HOME", QStringLiteral(".config"));
    set("XDG_DATA_HOME", QStringLiteral(".local/share"));
    set("XDG_CACHE_HOME", QStringLiteral(".cache"));
    set("XDG_STATE_HOME", QStringLiteral(".local/state"));
    set("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An inherited value could still name a folder outside the temporary home.
    qunsetenv("XDG_VIDEOS_DIR");
    static QCoreApplication application(*argc, *argv);
    // Made after the application object, so it goes (writing what is pending) before that does.
    static Defaults settings(root + QStringLiteral("/.config/Corvantis/Corvantis.conf"));
    isolatedSettings = &settings;
}

Defaults &settings()
{
    return *isolatedSettings;
}

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QStringList lines(const std::uint8_t *data, std::size_t size)
{
    // Each feed adds a line: "a\n" gives "a" and an empty line, and empty input gives one empty
    // line.
    return text(data, size).split(QLatin1Char('\n'));
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        std::abort();
}

void check(bool condition, const char *promise)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

bool holdsControlCharacter(const QString &text)
{
    // Testing single UTF-16 units is enough, since every control character lies below U+0100.
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace FuzzSupport
