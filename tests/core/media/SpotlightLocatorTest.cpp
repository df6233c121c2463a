/*
 * Checks the search for a file by its name, inside a temporary home. `find` first asks the locate
 * tool and keeps the paths that exist and carry exactly this name; if none is left, it walks the
 * library folder and the volumes, but only for a name that is specific enough. The environment
 * passed in holds the folders, the tool and the clock, so a test can replace each of them.
 */
#include "TempHome.h"

#include "core/media/SpotlightLocator.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace SpotlightLocator;

namespace {

class SpotlightLocatorTest : public TempHomeTest
{
protected:
    // Two volumes, a library folder, and nothing from the machine's own index.
    Environment volumes() const
    {
        return {homePath(QStringLiteral("Videos/Corvantis")), QString(),
                {homePath(QStringLiteral("media/usb")), homePath(QStringLiteral("media/disk"))},
                [] { return std::chrono::steady_clock::now(); }};
    }

    // A locate stand-in that records its arguments and prints the given paths, NUL-separated.
    QString fakeLocate(const QStringList &paths) const
    {
        // Each path gets its own printf and stands between single quotes, so it must not contain
        // one itself.
        QString printed;
        for (const QString &path : paths)
            printed += QStringLiteral("printf '%s\\0' '") + path + QStringLiteral("'\n");
        // The script writes its arguments to "locate-args", one per line, before it prints a path,
        // and replaces that file on each run.
        const QString script = writeFile(
            QStringLiteral("bin/plocate"),
            (QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '")
             + homePath(QStringLiteral("locate-args")) + QStringLiteral("'\n") + printed)
                .toUtf8());
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        return script;
    }
};

TEST_F(SpotlightLocatorTest, OnlySpecificNamesAreWalkedFor)
{
    const std::pair<const char *, bool> cases[] = {
        {"clip.mp4", false},       {"IMG_1234.jpg", false},          {"Download (3).mov", false},
        {"abc.mp4", false},        {"Holiday_Beach_2019.mov", true}, {"videoplayback_hd.mp4", false},
        {"Untitled project.mov", false}, {"", false},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(shouldDeepScan(QString::fromUtf8(name)), expected) << name;
}

TEST_F(SpotlightLocatorTest, WalkFindsExactNamesLibraryFirstAndStopsAtItsBounds)
{
    const QString name = QStringLiteral("Holiday_Beach_2019.mov");
    const QString onUsb = writeFile(QStringLiteral("media/usb/trip/") + name, "a");
    writeFile(QStringLiteral("media/usb/trip/holiday_beach_2019.mov"), "case differs");
    writeFile(QStringLiteral("media/usb/.hidden/") + name, "hidden");
    const QString inLibrary = writeFile(QStringLiteral("Videos/Corvantis/") + name, "b");
    Environment environment = volumes();
    // The library now lies inside a walked root as well, so its file can be reached twice and must
    // still be listed once.
    environment.walkRoots.prepend(homePath(QStringLiteral("Videos")));
    environment.walkRoots.append(homePath(QStringLiteral("media/usb/trip"))); // inside a walked root

    const QStringList found = find(QString(), name, environment);
    EXPECT_EQ(found, (QStringList{inLibrary, onUsb}));
    EXPECT_TRUE(find(QString(), QStringLiteral("clip.mp4"), environment).isEmpty()); // generic: no walk

    // With the file on the other volume and the one in the library there are now 27 matches, so
    // the cap decides the count.
    for (int n = 0; n < 25; ++n)
        writeFile(QStringLiteral("media/disk/%1/").arg(n) + name, "c");
    EXPECT_EQ(deepScanMountedVolumes(name, maxResults, volumes()).size(), maxResults);

    // A clock that jumps past the budget stops the walk with what it has.
    Environment slow = volumes();
    int ticks = 0;
    // The first three readings stand still and later ones lie at twice the budget, so the walk is
    // out of time from the fourth reading on. `ticks` is captured by reference and has to outlive
    // the calls.
    slow.clock = [&ticks] {
        return std::chrono::steady_clock::time_point() + (ticks++ < 3 ? std::chrono::seconds(0) : walkBudget * 2);
    };
    EXPECT_LT(deepScanMountedVolumes(name, maxResults, slow).size(), 3);
}

TEST_F(SpotlightLocatorTest, IndexToolKeepsExistingExactMatchesAndGetsTheNameAfterDashes)
{
    // Without "--" before it, a name with a leading dash would be taken for options.
    const QString name = QStringLiteral("-rf_interview.mp4");
    // "elsewhere" is outside the library and the volumes, so the walk cannot reach this file and
    // the result must come from the tool.
    const QString real = writeFile(QStringLiteral("elsewhere/") + name, "x");
    const QString stale = homePath(QStringLiteral("gone/") + name);
    const QString other = writeFile(QStringLiteral("elsewhere/x") + name, "y"); // base name differs
    Environment environment = volumes();
    environment.locateTool = fakeLocate({stale, other, real});

    EXPECT_EQ(find(QStringLiteral("https://example.com/v"), name, environment), QStringList{real});
    // The last argument line also ends in a newline, so the split leaves an empty string at the
    // end.
    EXPECT_EQ(QString::fromUtf8(readFile(homePath(QStringLiteral("locate-args")))).split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("-b"), QStringLiteral("-0"), QStringLiteral("--"), name, QStringLiteral("")}));

    // Nothing the index lists still exists: the walk takes over.
    environment.locateTool = fakeLocate({stale});
    const QString onUsb = writeFile(QStringLiteral("media/usb/") + name, "z");
    EXPECT_EQ(find(QString(), name, environment), QStringList{onUsb});
    EXPECT_TRUE(find(QString(), QString(), environment).isEmpty());
}

} // namespace
