/*
 * Feeds the ToolReleases parsers short literal inputs, with no server or files involved. The first
 * test covers picking the ffmpeg download addresses from a release's JSON, and the second covers
 * tags, checksum lists and version text.
 */
#include "core/tools/ToolReleases.h"

#include <gtest/gtest.h>

namespace {

// Gives the failure's message, or a null string when the assets were found, which is why QString()
// in the table below stands for success.
QString failureOf(const QByteArray &json)
{
    const auto parsed = ToolReleases::ffmpegAssets(json);
    const AppError *error = std::get_if<AppError>(&parsed);
    return error ? error->message : QString();
}

} // namespace

// Two kinds of failure: JSON of the wrong shape, and a well-formed asset list that lacks a usable
// pair.
TEST(ToolReleases, MediaProcessorAssetsOrTheFailureThatNamesWhy)
{
    const QString parse = QStringLiteral("Could not parse ffmpeg release info");
    const QString missing = QStringLiteral("Could not find ffmpeg assets in release");
    // A number as a list entry spoils the whole parse, but an object whose name is a number is
    // just skipped, as the last case shows. An asset without an address, or with a plain http one,
    // counts as missing.
    const struct
    {
        const char *json;
        QString failure;
    } cases[] = {
        {"not json", parse},
        {"[]", parse},
        {R"({"tag_name":"v7"})", parse},
        {R"({"assets":{}})", parse},
        {R"({"assets":[1]})", parse},
        {R"({"assets":[]})", missing},
        {R"({"assets":[{"name":"ffmpeg","browser_download_url":"https://h/f"}]})", missing},
        {R"({"assets":[{"name":"ffmpeg","browser_download_url":"https://h/f"},
                       {"name":"ffmpeg.sha256"}]})", missing},
        {R"({"assets":[{"name":"ffmpeg","browser_download_url":"http://h/f"},
                       {"name":"ffmpeg.sha256","browser_download_url":"https://h/s"}]})", missing},
        {R"({"assets":[{"name":7},{"name":"ffmpeg","browser_download_url":"https://h/f"},
                       {"name":"ffmpeg.sha256","browser_download_url":"https://h/s"}]})", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.json), c.failure) << c.json;

    const auto found = std::get<ToolReleases::FFmpegAssets>(ToolReleases::ffmpegAssets(
        R"({"assets":[{"name":"ffmpeg","browser_download_url":"https://h/first"},
                      {"name":"ffmpeg","browser_download_url":"https://h/second"},
                      {"name":"ffmpeg.sha256","browser_download_url":"https://h/sum"}]})"));
    // Of two assets with the same name, the first one wins.
    EXPECT_EQ(found.binary, QUrl(QStringLiteral("https://h/first")));
    EXPECT_EQ(found.checksum, QUrl(QStringLiteral("https://h/sum")));
}

TEST(ToolReleases, TagsChecksumsAndVersionForms)
{
    // The tag is returned as it stands, leading space included.
    EXPECT_EQ(ToolReleases::tagName(R"({"tag_name":" 2024.05.01"})"), QStringLiteral(" 2024.05.01"));
    EXPECT_EQ(ToolReleases::tagName(R"({"tag_name":7})"), QString());
    EXPECT_EQ(ToolReleases::tagName("<html>"), QString());

    const QString a(64, QLatin1Char('a'));
    const QString b(64, QLatin1Char('B'));
    // The second entry has the "*" marker before its name and ends in a carriage return and line
    // break; neither may end up in the name.
    const QByteArray list = (a + QStringLiteral("  yt-dlp\n") + b + QStringLiteral(" *yt-dlp_linux\r\n")).toUtf8();
    EXPECT_EQ(ToolReleases::checksumFor(list, QStringLiteral("yt-dlp")), a);
    // The digest keeps its upper case, so any change of case is left to the caller.
    EXPECT_EQ(ToolReleases::checksumFor(list, QStringLiteral("yt-dlp_linux")), b);
    EXPECT_EQ(ToolReleases::checksumFor(list, QStringLiteral("yt-dlp_macos")), QString());
    // Three digits are not a SHA-256, so the entry is ignored although its name matches.
    EXPECT_EQ(ToolReleases::checksumFor("abc  yt-dlp_linux\n", QStringLiteral("yt-dlp_linux")), QString());

    EXPECT_EQ(ToolReleases::withoutLeadingV(QStringLiteral("v7.1")), QStringLiteral("7.1"));
    // One "v" is taken off, not all of them.
    EXPECT_EQ(ToolReleases::withoutLeadingV(QStringLiteral("vv7")), QStringLiteral("v7"));
    EXPECT_EQ(ToolReleases::withoutLeadingV(QStringLiteral("7.1")), QStringLiteral("7.1"));
    // The cut is at the first "-"; cutting at the last would leave "7.1-static".
    EXPECT_EQ(ToolReleases::shortVersion(QStringLiteral("7.1-static-x")), QStringLiteral("7.1"));
    EXPECT_EQ(ToolReleases::shortVersion(QStringLiteral("7.1")), QStringLiteral("7.1"));
}
