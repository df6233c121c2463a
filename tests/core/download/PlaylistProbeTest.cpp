/*
 * Tests how the engine's flat listing of an address becomes a list of playlist entries. The first
 * tests hand prepared lines straight to the parser; the later ones start a shell script in the
 * engine's place and go through the whole check, with its refusals, time limit and hash
 * comparison. An empty optional means that the address is treated as a single video, and failures
 * are expected to end the same way. The script writes its arguments to args.txt, so the presence
 * of that file tells whether the engine was started at all.
 */
#include "WaitFor.h"
#include "EngineStandIn.h"
#include "TempHome.h"

#include "core/download/PlaylistProbe.h"
#include "core/tools/ToolLocator.h"

#include <QDir>
#include <QFileInfo>

#include <QFile>
#include <QTest>

namespace {

using Items = QList<PlaylistItem>;

// Builds an expected entry. The last member is true because the parser is expected to hand out its
// entries with it set.
PlaylistItem playlistItem(const QString &id, const QString &title, const QString &url)
{
    return PlaylistItem{id, title, url, true};
}

struct ParseCase
{
    const char *name;
    QStringList lines;
    // No value stands for a single video; an empty list would be a different result and would not
    // compare equal.
    std::optional<Items> expected;
};

} // namespace

TEST(PlaylistProbe, ParsesEngineOutput)
{
    const ParseCase cases[] = {
        {"single video", {QStringLiteral("a|||NA|||A|||https://v/a")}, std::nullopt},
        {"three entries in printed order",
         {QStringLiteral("a|||NA|||A|||https://v/a"), QStringLiteral("b|||NA|||B|||https://v/b"), QStringLiteral("c|||NA|||C|||https://v/c")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("https://v/b")),
               playlistItem(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("https://v/c"))}},
        {"empty title becomes the id",
         {QStringLiteral("a|||NA||||||https://v/a"), QStringLiteral("b|||NA|||  |||https://v/b")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("https://v/b"))}},
        {"parts are trimmed, a carriage return included",
         {QStringLiteral(" a ||| NA ||| A ||| https://v/a\r"), QStringLiteral("b|||NA|||B|||https://v/b")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("https://v/b"))}},
        {"blank lines do not count",
         {QStringLiteral(""), QStringLiteral("a|||NA|||A|||https://v/a"), QStringLiteral("  \r"), QStringLiteral("b|||NA|||B|||https://v/b"), QStringLiteral("")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("https://v/b"))}},
        {"empty id, empty address and too few parts are skipped",
         {QStringLiteral("|||NA|||A|||https://v/a"), QStringLiteral("b|||NA|||B|||"), QStringLiteral("c|||A|||https://v/c"), QStringLiteral("d|||NA|||D|||https://v/d"),
          QStringLiteral("e|||NA|||E|||https://v/e")},
         Items{playlistItem(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("https://v/d")), playlistItem(QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("https://v/e"))}},
        {"one good line of two is a single video", {QStringLiteral("a|||NA|||A|||https://v/a"), QStringLiteral("broken")},
         std::nullopt},
        {"blank lines cannot make up the count", {QStringLiteral("a|||NA|||A|||https://v/a"), QStringLiteral(" "), QStringLiteral("")}, std::nullopt},
        {"a title holding the separator stays whole and the address stays the address",
         {QStringLiteral("a|||NA|||Best ||| of|||https://v/a"), QStringLiteral("b|||NA|||x|||y|||z|||https://v/b")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("Best ||| of"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("x|||y|||z"), QStringLiteral("https://v/b"))}},
        {"no output", {}, std::nullopt},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(PlaylistProbe::parseOutput(c.lines), c.expected) << c.name;
}

TEST(PlaylistProbe, EntriesOfTheListedPageItselfKeepTheirOwnAddress)
{
    // This is the address the listing was asked for. An entry whose page differs from it only by a
    // fragment, such as #x, still counts as lying on this page.
    const QString page = QStringLiteral("https://site.example/clips/page.html");
    // An entry takes its own address only if its page is the listed one and the own address is a
    // web address other than that page. Otherwise every entry of such a page would be queued under
    // the same address. The form page.html/ counts as the page itself, so entry c keeps the page.
    const ParseCase cases[] = {
        {"several videos on the listed page are queued by their own addresses",
         {QStringLiteral("page-1|||https://cdn.example/red.mp4|||Red|||https://site.example/clips/page.html"),
          QStringLiteral("page-2|||https://cdn.example/blue.mp4|||Blue|||https://site.example/clips/page.html#x")},
         Items{playlistItem(QStringLiteral("page-1"), QStringLiteral("Red"), QStringLiteral("https://cdn.example/red.mp4")),
               playlistItem(QStringLiteral("page-2"), QStringLiteral("Blue"), QStringLiteral("https://cdn.example/blue.mp4"))}},
        {"entries with pages of their own keep their pages",
         {QStringLiteral("a|||https://v/a?flat|||A|||https://v/a"), QStringLiteral("b|||https://v/b?flat|||B|||https://v/b")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("https://v/b"))}},
        {"an own address that is missing, not on the web or the page itself leaves the page",
         {QStringLiteral("a|||NA|||A|||https://site.example/clips/page.html"),
          QStringLiteral("b|||file:///etc/passwd|||B|||https://site.example/clips/page.html"),
          QStringLiteral("c|||https://site.example/clips/page.html/|||C|||https://site.example/clips/page.html")},
         Items{playlistItem(QStringLiteral("a"), QStringLiteral("A"), page), playlistItem(QStringLiteral("b"), QStringLiteral("B"), page), playlistItem(QStringLiteral("c"), QStringLiteral("C"), page)}},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(PlaylistProbe::parseOutput(c.lines, page), c.expected) << c.name;
}

// A stand-in engine: records its arguments, prints a prepared output, runs `beforeExit` and exits
// with a prepared status.
class PlaylistProbeRunTest : public TempHomeTest
{
protected:
    // The script and its output have fixed names, so a second call within a test replaces the
    // engine of the first.
    QString engine(const QByteArray &output, int status, const QByteArray &beforeExit = {})
    {
        // The output goes through a file that the script prints with cat, so its text needs no
        // quoting for the shell.
        writeFile(QStringLiteral("output.txt"), output);
        // The arguments are recorded first, one to a line, so args.txt exists even if the script
        // later sleeps or fails. The warning goes to the error stream, where it must not be taken
        // for an entry.
        const QString path = writeFile(
            QStringLiteral("yt-dlp"),
            "#!/bin/sh\n{ " + EngineStandIn::recordProxy + "printf '%s\\n' \"$@\"; } > \"" + homePath(QStringLiteral("args.txt")).toUtf8()
                + "\"\ncat \"" + homePath(QStringLiteral("output.txt")).toUtf8()
                + "\"\necho 'some warning' >&2\n" + beforeExit + "\nexit "
                + QByteArray::number(status) + "\n");
        // Without the owner's execute permission the script could not be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // Starts the check and waits for its future while events keep being processed, so that work
    // which depends on the event loop can finish.
    static std::optional<Items> probe(const QString &enginePath, const QString &url,
                                      std::chrono::milliseconds limit = PlaylistProbe::defaultTimeLimit)
    {
        auto future = PlaylistProbe::check(enginePath, url, limit);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, kEventLimitMs));
        return future.result();
    }
};

TEST_F(PlaylistProbeRunTest, ListsTheEntriesTheEngineReports)
{
    const QString path = engine("a|||NA|||A|||https://v/a\nb|||NA|||B|||https://v/b\n", 0);
    const auto items = probe(path, QStringLiteral("https://v/list"));
    // Stops the test here if there is no list, because the next line reads through the optional.
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, Items({playlistItem(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("https://v/a")), playlistItem(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("https://v/b"))}));
    // The arguments are compared as a whole and in order, so an added or moved option fails the
    // test. The print template has to name its fields in the order the parser splits them.
    EXPECT_EQ(EngineStandIn::withoutProxy(QString::fromUtf8(readFile(homePath(QStringLiteral("args.txt"))))
                                              .split(u'\n', Qt::SkipEmptyParts)),
              QStringList({QStringLiteral("--ignore-config"), QStringLiteral("--flat-playlist"), QStringLiteral("--no-warnings"), QStringLiteral("--print"),
                           QStringLiteral("%(id)s|||%(url)s|||%(title)s|||%(webpage_url)s"), QStringLiteral("--"), QStringLiteral("https://v/list")}));
    // The address follows "--" all the same, should one beginning with "-" ever reach the engine.
    EXPECT_EQ(PlaylistProbe::arguments(QStringLiteral("-list")).mid(5), QStringList({QStringLiteral("--"), QStringLiteral("-list")}));
}

// What the download would refuse is never handed to the engine: it reads as one video, whose
// download then says why.
TEST_F(PlaylistProbeRunTest, RefusedAddressesNeverReachTheEngine)
{
    // This engine would succeed with two entries, so an empty result below can come only from the
    // refusal.
    const QString path = engine("a|||NA|||A|||https://v/a\nb|||NA|||B|||https://v/b\n", 0);
    // One address of each kind: one that looks like an option, text without a scheme, a scheme
    // other than the web's, and a local host.
    for (const char *address : {"-list", "just some words", "ftp://files.example/list", "http://localhost/list"}) {
        EXPECT_FALSE(probe(path, QString::fromUtf8(address))) << address;
        EXPECT_FALSE(QFile::exists(homePath(QStringLiteral("args.txt")))) << address;
    }
}

TEST_F(PlaylistProbeRunTest, FailuresReadAsASingleVideo)
{
    // The output is a valid list of two, but exit status 1 outweighs it.
    EXPECT_FALSE(probe(engine("a|||NA|||A|||https://v/a\nb|||NA|||B|||https://v/b\n", 1),
                       QStringLiteral("https://v/list")));
    // No file exists at this path, so the process cannot even start.
    EXPECT_FALSE(probe(homePath(QStringLiteral("missing/yt-dlp")), QStringLiteral("https://v/list")));
    // The full list is printed before the script stalls, yet the limit of 300 ms discards it. With
    // exec the sleep takes over the shell's process, so stopping the engine leaves no child
    // behind.
    EXPECT_FALSE(probe(engine("a|||NA|||A|||https://v/a\nb|||NA|||B|||https://v/b\n", 0, "exec sleep 30"),
                       QStringLiteral("https://v/list"), std::chrono::milliseconds(300)));
}

TEST_F(PlaylistProbeRunTest, TheToolFoldersEngineRunsOnlyWhileItMatchesItsPin)
{
    const QString managed = ToolLocator::managedYtdlpPath();
    // Copying a file does not create the folders above it, so they have to exist first.
    QDir().mkpath(QFileInfo(managed).path());
    ASSERT_TRUE(QFile::copy(engine("a|||NA|||A|||https://v/a\nb|||NA|||B|||https://v/b\n", 0), managed));
    // The pin is taken from the file in place, so it has to follow the copy.
    ToolLocator::storeHash(QStringLiteral("yt-dlp"));
    const QString arguments = homePath(QStringLiteral("args.txt"));
    EXPECT_TRUE(probe(managed, QStringLiteral("https://v/list")));
    // Cleared so that the file can exist after the second probe only if the changed engine ran.
    ASSERT_TRUE(QFile::remove(arguments));

    QFile file(managed);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // A shell comment changes the file's hash but not what the script does, so the engine would
    // still list two entries if it were started.
    file.write("# changed\n");
    // Closing writes out the buffered bytes, so the probe sees the changed file.
    file.close();
    EXPECT_FALSE(probe(managed, QStringLiteral("https://v/list")));
    // An empty result alone could also come from a run that failed; the absent arguments show that
    // there was no run.
    EXPECT_FALSE(QFile::exists(arguments)) << "the changed engine ran";
}
