// The program starts without the large libraries that only some windows and files need: linked
// in, the web engine alone would make every start several times slower and heavier, and the media
// framework, the charts and the tag libraries each add their loading and set-up to every start.
// Each sits behind a module of ours, loaded the first time it is needed.

#include "TestPaths.h"
#include "WaitFor.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(StartupLinkage, TheProgramDoesNotLoadTheWebEngineAtStart)
{
    // ldd lists what the loader maps at exec, the libraries of libraries included.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {TestPaths::program()});
    ASSERT_TRUE(ldd.waitForFinished(kEventLimitMs));
    const QByteArray libraries = ldd.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libQt6Widgets")) << libraries.constData();
    // The web engine, the media framework, the charts, exiv2 and TagLib.
    for (const char *moduleOnly : {"WebEngine", "Multimedia", "Charts", "libexiv2", "libtag."})
        EXPECT_FALSE(libraries.contains(moduleOnly)) << moduleOnly << " in\n" << libraries.constData();
}
