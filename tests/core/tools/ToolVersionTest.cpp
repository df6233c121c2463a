/*
 * Checks how a tool's version is picked out of its output, probed from an executable and kept in
 * the settings. The parser tests hand fixed text straight to the parsers, so they need neither a
 * tool nor a home folder. The probe tests start executables, the system's own or a script written
 * for the test, and use the temporary home for files and settings.
 */
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/tools/ToolLocator.h"

#include <QFile>
#include <QRegularExpression>

TEST(ToolVersionParsers, EngineTakesTheFirstLine)
{
    // The second case guards the Windows line ending: cutting at "\n" alone would leave
    // "2024.05.01\r", which does not equal the expected text.
    const struct
    {
        QString output;
        QString version;
    } cases[] = {
        {QStringLiteral("2024.05.01\n"), QStringLiteral("2024.05.01")},
        {QStringLiteral("2024.05.01\r\nextra\n"), QStringLiteral("2024.05.01")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ToolLocator::engineVersionParser(c.output), c.version) << c.output.toStdString();
}

TEST(ToolVersionParsers, MediaProcessorTakesTheWordAfterVersion)
{
    // The version is a whole word, not just digits: "7.1-static" keeps its suffix and "n6.0" its
    // letter. The second case has runs of spaces, so splitting at single spaces and taking the
    // next piece would give an empty word.
    const struct
    {
        QString output;
        QString version;
    } cases[] = {
        {QStringLiteral("ffmpeg version 7.1-static Copyright (c) 2000-2024\nbuilt with gcc\n"), QStringLiteral("7.1-static")},
        {QStringLiteral("ffmpeg  version   n6.0 Copyright"), QStringLiteral("n6.0")},
        // Without a word after "version", or without "version", the first line trimmed.
        {QStringLiteral("ffmpeg version\n"), QStringLiteral("ffmpeg version")},
        {QStringLiteral("  some build 7 \nversion 8\n"), QStringLiteral("some build 7")},
        {QString(), QString()},
    };
    // Trimmed here, so white space around the parser's result does not count as a difference.
    for (const auto &c : cases)
        EXPECT_EQ(ToolLocator::ffmpegVersionParser(c.output).trimmed(), c.version) << c.output.toStdString();
}

class ToolVersionProbeTest : public TempHomeTest
{
};

TEST_F(ToolVersionProbeTest, ProbesTheRealSystemTools)
{
    if (!ToolLocator::isExecutableFile(QStringLiteral("/usr/bin/ffmpeg"))
        || !ToolLocator::isExecutableFile(QStringLiteral("/usr/bin/yt-dlp")))
        GTEST_SKIP() << "the system's ffmpeg and yt-dlp are not installed";
    const QString ffmpeg = ToolLocator().liveFFmpegVersion(QStringLiteral("/usr/bin/ffmpeg"));
    // Anchored at the start only: "n6.0" and "7.1-static" both match, whatever follows the second
    // number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^n?\\d+\\.\\d+")).match(ffmpeg).hasMatch()) << ffmpeg.toStdString();
    const QString engine = ToolLocator::binaryVersion(QStringLiteral("/usr/bin/yt-dlp"), {QStringLiteral("--version")},
                                                        ToolLocator::engineVersionParser);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}")).match(engine).hasMatch())
        << engine.toStdString();
}

TEST_F(ToolVersionProbeTest, ProbeOfAMissingOrSilentToolGivesNothing)
{
    EXPECT_EQ(ToolLocator().liveFFmpegVersion(homePath(QStringLiteral("missing"))), QString());
    const QString silent = writeFile(QStringLiteral("silent"), "#!/bin/sh\nexit 3\n");
    // Without the execute bit the script could not start, and this case would only repeat the
    // missing file's.
    QFile::setPermissions(silent, QFile::permissions(silent) | QFileDevice::ExeOwner);
    EXPECT_EQ(ToolLocator().liveFFmpegVersion(silent), QString());
}

TEST_F(ToolVersionProbeTest, CachedVersionsAreEmptyUntilStored)
{
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), QStringLiteral("yt-dlp")), QString());
    // The version comes before the tool's name here. Both are strings, so swapped arguments would
    // still compile.
    ToolLocator::cacheVersion(settings(), QStringLiteral("2024.05.01"), QStringLiteral("yt-dlp"));
    EXPECT_EQ(ToolLocator::cachedVersion(settings(), QStringLiteral("yt-dlp")), QStringLiteral("2024.05.01"));
    EXPECT_EQ(settings().cachedToolVersion(QStringLiteral("yt-dlp")), QStringLiteral("2024.05.01"));
}
