/*
 * Runs writeLuaConfig on script files in a temporary home and compares the bytes it leaves behind.
 * The fixture points the settings at a library folder, a test writes a script holding marker
 * lines, and the call gets the script's path and the store's path; the file is then read back.
 * Most tests compare text, while one lets a Lua interpreter evaluate the block and return its
 * values. The last test covers luaPath, which looks for the script at a fixed place under the home
 * folder.
 */
#include "TempHome.h"

#include "core/attribution/AttributionFormatter.h"
#include "core/attribution/AttributionScript.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"

#include <QProcess>
#include <QStandardPaths>

using namespace AttributionFormatter;

namespace {

// Both markers belong to the block: they are written again with it, which is how a second write
// can find it.
const QByteArray Begin = "-- %%CORVANTIS_FORMAT_BEGIN%%";
const QByteArray End = "-- %%CORVANTIS_FORMAT_END%%";

class AttributionScriptTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        settings().setDownloadFolderPath(homePath(QStringLiteral("Library")));
    }

    // The store the block names: the current library's, wherever the test has put it.
    QString storePath() { return OriginalSourceStore::filePathIn(library().folder()); }

    // Each call writes the same path, so a test that calls this in a loop starts from fresh
    // contents each time.
    QString script(const QByteArray &contents) const
    {
        return writeFile(QStringLiteral("scripts/Brontaq.lua"), contents);
    }

    // The block written over the current library with the standard templates.
    QByteArray standardBlock() const
    {
        // Spelled out by hand, so a change to a default template, the column spacing or the order
        // of entries shows up here. The path assumes the folder set in SetUp, so a test that moves
        // the library can't compare against this. No newline follows the end marker, because what
        // comes after it belongs to the surrounding script.
        return Begin + "\n"
            + "SIDECAR_PATH = \"" + homePath(QStringLiteral("Library/_library/Corvantis_origins.json")).toUtf8() + "\"\n"
            + "local FORMAT = {\n"
              "    social  = \"{platform}/{handle}\",\n"
              "    film    = \"{title} ({year}) \u2014 {studio}\",\n"
              "    tv      = \"{network} \u2014 {title} ({year})\",\n"
              "    game    = \"{title} ({year}) \u2014 {developer}\",\n"
              "    music   = \"{artist} \u2014 {title} ({year})\",\n"
              "    stock   = \"{provider} \u2014 {title}\",\n"
              "    other   = \"{creator}\",\n"
              "}\n"
            + End;
    }
};

} // namespace

TEST_F(AttributionScriptTest, OnlyTheFirstBlockIsReplacedAndEverythingAroundItStays)
{
    // The CRLF, the two-byte character and the blank line would each change if the file were read
    // or written with newline translation or another encoding.
    const QByteArray before = "-- overlay script\r\nlocal x = 1 -- caf\xc3\xa9\n\n";
    // A begin marker inside a later comment must not open another block.
    const QByteArray after = "\n\nlocal function run()\n  -- %%CORVANTIS_FORMAT_BEGIN%% as a mention\nend\n";
    const QByteArray second = "\n" + Begin + "\nold = 2\n" + End + "\n";
    // The old block differs from the new one in length and path, so it has to be replaced whole,
    // up to the first end marker.
    const QString path = script(before + Begin + "\nSIDECAR_PATH = \"old\"\nlocal FORMAT = {}\n" + End + after + second);

    writeLuaConfig(settings(), path, storePath());
    EXPECT_EQ(readFile(path).toStdString(), (before + standardBlock() + after + second).toStdString());

    // A second write finds its own block and writes the same bytes.
    writeLuaConfig(settings(), path, storePath());
    EXPECT_EQ(readFile(path).toStdString(), (before + standardBlock() + after + second).toStdString());
}

TEST_F(AttributionScriptTest, AScriptWithoutAWholeBlockIsLeftAlone)
{
    struct Case
    {
        const char *what;
        QByteArray contents;
    };
    // A block needs a begin marker with an end marker somewhere after it. The fourth case has both
    // in order, but the bytes ff and fe never occur in UTF-8, so that file too must come back byte
    // for byte.
    const QList<Case> cases = {
        {"no begin marker", "local a = 1\n" + End + "\n"},
        {"no end marker", Begin + "\nlocal a = 1\n"},
        {"the end marker first", End + "\nlocal a = 1\n" + Begin + "\n"},
        {"not UTF-8", Begin + "\nlocal a = '\xff\xfe'\n" + End + "\n"},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        const QString path = script(c.contents);
        writeLuaConfig(settings(), path, storePath());
        EXPECT_EQ(readFile(path).toStdString(), c.contents.toStdString()) << c.what;
    }
    // A missing script is not created.
    writeLuaConfig(settings(), homePath(QStringLiteral("scripts/missing.lua")), storePath());
    EXPECT_FALSE(QFileInfo::exists(homePath(QStringLiteral("scripts/missing.lua"))));
}

TEST_F(AttributionScriptTest, StoredTemplatesAndTheLibraryPathAreEscaped)
{
    settings().setDownloadFolderPath(homePath(QStringLiteral("Lib \"one\" \\two")));
    // Inside the quoted Lua string a quote and a backslash gain a backslash, and newline and
    // carriage return become the two-character escapes \n and \r. The tab and the accented
    // character go through as they are.
    setFormatString(settings(), QStringLiteral("{title}\t\"{year}\" \\ {studio}\nnext\rline \u00e9"), FormatType::film);
    setFormatString(settings(), QString(), FormatType::other);
    const QString path = script(Begin + "\n" + End);

    writeLuaConfig(settings(), path, storePath());
    const QByteArray written = readFile(path);
    EXPECT_TRUE(written.contains("SIDECAR_PATH = \"" + homePath(QString()).toUtf8()
                                 + "/Lib \\\"one\\\" \\\\two/_library/Corvantis_origins.json\"\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("    film    = \"{title}\t\\\"{year}\\\" \\\\ {studio}\\nnext\\rline \xc3\xa9\",\n"))
        << written.toStdString();
    EXPECT_TRUE(written.contains("    other   = \"\",\n}\n")) << written.toStdString();
    // No tv template was stored, so the default is written beside the stored ones.
    EXPECT_TRUE(written.contains("    tv      = \"{network} \xe2\x80\x94 {title} ({year})\",\n"));
}

TEST_F(AttributionScriptTest, TheWrittenBlockIsLuaThatGivesBackTheTemplates)
{
    const QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    const QString luac = QStandardPaths::findExecutable(QStringLiteral("luac5.4"));
    if (lua.isEmpty() || luac.isEmpty())
        GTEST_SKIP() << "lua5.4 is not installed";

    // The ]] and -- would end a long bracket or start a comment if they ever landed outside the
    // quoted string.
    const QString hostile = QStringLiteral("a \"quoted\" \\ back\\\\slash\nline\rreturn\ttab ]] -- \u00e9 {title}");
    setFormatString(settings(), hostile, FormatType::music);
    // Left unescaped, a lone backslash would swallow the closing quote.
    setFormatString(settings(), QStringLiteral("\\"), FormatType::stock);
    settings().setDownloadFolderPath(homePath(QStringLiteral("Lib \"x\" \\y\nz")));
    // The appended line is in the same chunk as the block, so it can read the local FORMAT. It
    // separates the values with NUL, which none of them contains, whereas a newline occurs in two
    // of them.
    const QString path = script("-- before\n" + Begin + "\n" + End
                                + "\nio.write(FORMAT.music, \"\\0\", FORMAT.stock, \"\\0\", SIDECAR_PATH)\n");
    writeLuaConfig(settings(), path, storePath());

    QProcess check;
    // With -p luac only parses, so a syntax error is reported apart from a wrong value.
    check.start(luac, {QStringLiteral("-p"), path});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();

    QProcess run;
    run.start(lua, {path});
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QList<QByteArray> values = run.readAllStandardOutput().split('\0');
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values.at(0).toStdString(), hostile.toUtf8().toStdString());
    EXPECT_EQ(values.at(1).toStdString(), "\\");
    EXPECT_EQ(values.at(2).toStdString(),
              homePath(QStringLiteral("Lib \"x\" \\y\nz/_library/Corvantis_origins.json")).toUtf8().toStdString());
}

TEST_F(AttributionScriptTest, TheScriptIsFoundOnlyWhileItExists)
{
    const QString expected = homePath(QStringLiteral(".local/share/DaVinciResolve/Fusion/Scripts/Edit/Brontaq.lua"));
    EXPECT_EQ(luaPath(), std::nullopt);
    writeFile(QStringLiteral(".local/share/DaVinciResolve/Fusion/Scripts/Edit/Brontaq.lua"), Begin + "\n" + End);
    EXPECT_EQ(luaPath(), expected);
    // Removing the file must turn the answer back to nullopt, so luaPath can't keep an earlier
    // result.
    QFile::remove(expected);
    EXPECT_EQ(luaPath(), std::nullopt);
}
