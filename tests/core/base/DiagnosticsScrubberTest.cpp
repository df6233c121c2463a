#include "core/base/DiagnosticsScrubber.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Case
{
    const char *input;
    const char *expected;
};

void expectAll(const std::function<QString(const QString &)> &scrub, std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(scrub(QString::fromUtf8(c.input)).toStdString(), c.expected);
    }
}

} // namespace

TEST(DiagnosticsScrubber, UrlSummaryKeepsHostAndExtension)
{
    expectAll(&DiagnosticsScrubber::urlSummary, {
        {"https://Media.Example.COM/clips/Clip.MP4?sig=abc#t=3", "media.example.com [.mp4]"},
        {"https://www.youtube.com/watch?v=abc123", "www.youtube.com"},
        {"https://user:secret@cdn.example:8443/a/archive.tar.gz", "cdn.example [.gz]"},
        {"http://localhost:8080", "localhost"},
        {"https://example.com/a.mp4,", "example.com [.mp4,]"},
        {"", "(empty)"},
        {"not a url", "(invalid url)"},
        {"file:///home/anna/clip.mov", "(invalid url)"},
        {"/home/anna/clip.mov", "(invalid url)"},
    });
}

TEST(DiagnosticsScrubber, InlineTextLosesAddressesAndUserPaths)
{
    expectAll(&DiagnosticsScrubber::scrubInlineText, {
        {"cannot open /Users/anna/Movies/clip.mov from https://Cdn.Example.com/v/Clip.MP4 today",
         "cannot open clip.mov from cdn.example.com [.mp4] today"},
        // Linux home folders and mount points.
        {"moved /home/anna/Videos/Corvantis/clip.mp4", "moved clip.mp4"},
        {"on /media/anna/USB/take 2.mov", "on take 2.mov"},
        {"/mnt/nas/footage/a.mxf and /run/media/anna/Disk/b.wav", "a.mxf and b.wav"},
        {"the folder /home, then \"/media\"", "the folder home, then \"media\""},
        // The per-user runtime folder and root's home.
        {"socket /run/user/1000/corvantis/x.sock", "socket x.sock"},
        {"saved /root/Videos/Corvantis/clip.mp4", "saved clip.mp4"},
        {"/rootfs/a /run/userdb/b", "/rootfs/a /run/userdb/b"},
        // The Linux roots need a boundary: these are other folders.
        {"/homebrew/x /mnt2/y /mediathek/z", "/homebrew/x /mnt2/y /mediathek/z"},
        {"temp /tmp/corvantis-x/a.part, /var/folders/x/y.json", "temp a.part, y.json"},
        {"folder '/Volumes/Archive/' gone", "folder 'Archive' gone"},
        // No boundary after the root name; a path is matched from its slash inside a word.
        {"/tmpfiles/x.bin /variant", "x.bin variant"},
        {"cache/tmp/x.part", "cachex.part"},
        // A space ends a path; the rest of the folder name stays.
        {"/Users/anna/My Movies/clip.mov", "My Movies/clip.mov"},
        // Quotes end an address; punctuation right after it belongs to it.
        {"\"https://example.com/a/b.mp4\" (see https://example.com/c.mov)",
         "\"example.com [.mp4]\" (see example.com [.mov)]"},
        // Left alone: relative paths and other roots.
        {"relative/path/file.mov /opt/homebrew/bin/ffmpeg /usr/bin/ffmpeg",
         "relative/path/file.mov /opt/homebrew/bin/ffmpeg /usr/bin/ffmpeg"},
        // A user's own folder is the user's name: it becomes "~", and so does a home-relative one.
        {"in /home/anna, /home/anna/ and /Users/anna", "in ~ ~ and ~"},
        {"~/Movies/clip.mov ~anna/b.wav ~anna cd ~ a~b", "clip.mov b.wav ~ cd ~ a~b"},
        {"file:///home/anna/clip.mp4", "file://clip.mp4"},
        // Any scheme in any case: none keeps a user, a password or a token.
        {"HTTPS://Example.com/watch?v=1&token=SECRET", "example.com"},
        {"rtmp://live.example.com/app/streamkey123 and Ftp://anna:hunter2@files.example.com/a.MOV",
         "live.example.com and files.example.com [.mov]"},
        {"", ""},
    });
}

TEST(DiagnosticsScrubber, MultilineKeepsTheLastNonBlankLines)
{
    const QString text = QStringLiteral("first line\n\n   padded second   \r\nthird at /home/anna/x.mov\n\n");
    EXPECT_EQ(DiagnosticsScrubber::sanitizeMultiline(text, 2), QStringLiteral("padded second | third at x.mov"));
    EXPECT_EQ(DiagnosticsScrubber::sanitizeMultiline(text, 5),
              QStringLiteral("first line | padded second | third at x.mov"));
    EXPECT_EQ(DiagnosticsScrubber::sanitizeMultiline(text, 0), QStringLiteral(""));
    EXPECT_EQ(DiagnosticsScrubber::sanitizeMultiline(QStringLiteral(" \n\t\r\n"), 4), QStringLiteral(""));
    EXPECT_EQ(DiagnosticsScrubber::sanitizeMultiline(QStringLiteral("a\u2028b\rc"), 8), QStringLiteral("a | b | c"));
}

TEST(DiagnosticsScrubber, FileTypeAndSummaries)
{
    expectAll(&DiagnosticsScrubber::fileType, {
        {"Clip.MOV", ".mov"},
        {"/home/anna/archive.tar.GZ", ".gz"},
        {"README", "(no extension)"},
        {"/home/anna.d/file", "(no extension)"},
        {"name.", "(no extension)"},
    });
    expectAll(&DiagnosticsScrubber::fileSummary, {
        {"   ", "(empty)"},
        {"", "(empty)"},
        {"/home/anna/Videos/clip.mp4", "clip.mp4"},
        {" /media/anna/Footage/ \n", "Footage"},
        {"clip.mp4", "clip.mp4"},
    });
    expectAll(&DiagnosticsScrubber::librarySummary, {
        {"", "(default library)"},
        {"  ", "(default library)"},
        {"/home/anna/Videos/Corvantis", "Corvantis"},
        {"/mnt/nas/Library/", "Library"},
    });
}
