#include "WaitFor.h"
#include "EngineStandIn.h"
#include "TempHome.h"

#include "core/download/PlaylistProbe.h"

#include <QFile>
#include <QTest>

namespace {

using Items = QList<PlaylistItem>;

PlaylistItem entry(const QString &id, const QString &title, const QString &url)
{
    return PlaylistItem{id, title, url, true};
}

struct ParseCase
{
    const char *name;
    QStringList lines;
    std::optional<Items> expected;
};

} // namespace

TEST(PlaylistProbe, ParsesEngineOutput)
{
    const ParseCase cases[] = {
        {"single video", {"a|||A|||https://v/a"}, std::nullopt},
        {"three entries in printed order",
         {"a|||A|||https://v/a", "b|||B|||https://v/b", "c|||C|||https://v/c"},
         Items{entry("a", "A", "https://v/a"), entry("b", "B", "https://v/b"),
               entry("c", "C", "https://v/c")}},
        {"empty title becomes the id",
         {"a||||||https://v/a", "b|||  |||https://v/b"},
         Items{entry("a", "a", "https://v/a"), entry("b", "b", "https://v/b")}},
        {"parts are trimmed, a carriage return included",
         {" a ||| A ||| https://v/a\r", "b|||B|||https://v/b"},
         Items{entry("a", "A", "https://v/a"), entry("b", "B", "https://v/b")}},
        {"blank lines do not count",
         {"", "a|||A|||https://v/a", "  \r", "b|||B|||https://v/b", ""},
         Items{entry("a", "A", "https://v/a"), entry("b", "B", "https://v/b")}},
        {"empty id, empty address and two parts are skipped",
         {"|||A|||https://v/a", "b|||B|||", "c|||https://v/c", "d|||D|||https://v/d",
          "e|||E|||https://v/e"},
         Items{entry("d", "D", "https://v/d"), entry("e", "E", "https://v/e")}},
        {"one good line of two is a single video", {"a|||A|||https://v/a", "broken"},
         std::nullopt},
        {"blank lines cannot make up the count", {"a|||A|||https://v/a", " ", ""}, std::nullopt},
        {"a title holding the separator stays whole and the address stays the address",
         {"a|||Best ||| of|||https://v/a", "b|||x|||y|||z|||https://v/b"},
         Items{entry("a", "Best ||| of", "https://v/a"), entry("b", "x|||y|||z", "https://v/b")}},
        {"no output", {}, std::nullopt},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(PlaylistProbe::parseOutput(c.lines), c.expected) << c.name;
}

// A stand-in engine: records its arguments, prints a prepared output, runs `beforeExit` and exits
// with a prepared status.
class PlaylistProbeRunTest : public TempHomeTest
{
protected:
    QString engine(const QByteArray &output, int status, const QByteArray &beforeExit = {})
    {
        writeFile(QStringLiteral("output.txt"), output);
        const QString path = writeFile(
            QStringLiteral("yt-dlp"),
            "#!/bin/sh\n{ " + EngineStandIn::recordProxy + "printf '%s\\n' \"$@\"; } > \"" + homePath(QStringLiteral("args.txt")).toUtf8()
                + "\"\ncat \"" + homePath(QStringLiteral("output.txt")).toUtf8()
                + "\"\necho 'some warning' >&2\n" + beforeExit + "\nexit "
                + QByteArray::number(status) + "\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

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
    const QString path = engine("a|||A|||https://v/a\nb|||B|||https://v/b\n", 0);
    const auto items = probe(path, QStringLiteral("-list"));
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, Items({entry("a", "A", "https://v/a"), entry("b", "B", "https://v/b")}));
    EXPECT_EQ(EngineStandIn::withoutProxy(QString::fromUtf8(readFile(homePath(QStringLiteral("args.txt"))))
                                              .split(u'\n', Qt::SkipEmptyParts)),
              QStringList({"--ignore-config", "--flat-playlist", "--no-warnings", "--print",
                           "%(id)s|||%(title)s|||%(webpage_url)s", "--", "-list"}));
}

TEST_F(PlaylistProbeRunTest, FailuresReadAsASingleVideo)
{
    EXPECT_FALSE(probe(engine("a|||A|||https://v/a\nb|||B|||https://v/b\n", 1),
                       QStringLiteral("https://v/list")));
    EXPECT_FALSE(probe(homePath(QStringLiteral("missing/yt-dlp")), QStringLiteral("https://v/list")));
    EXPECT_FALSE(probe(engine("a|||A|||https://v/a\nb|||B|||https://v/b\n", 0, "exec sleep 30"),
                       QStringLiteral("https://v/list"), std::chrono::milliseconds(300)));
}
