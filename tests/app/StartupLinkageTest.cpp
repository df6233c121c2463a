// The program starts without the web engine: linked in, the engine alone would make every start
// several times slower and heavier, though only a window that shows a page needs it.

#include "TestPaths.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(StartupLinkage, TheProgramDoesNotLoadTheWebEngineAtStart)
{
    // ldd lists what the loader maps at exec, the libraries of libraries included.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {TestPaths::program()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QByteArray libraries = ldd.readAllStandardOutput();
    ASSERT_TRUE(libraries.contains("libQt6Widgets")) << libraries.constData();
    EXPECT_FALSE(libraries.contains("WebEngine")) << libraries.constData();
}
