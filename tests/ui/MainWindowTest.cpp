#include "HandedServices.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "main/FakeQueue.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowPresenter.h"

#include <gtest/gtest.h>

TEST(MainWindow, IsTitledCorvantis)
{
    Defaults settings;
    Library library{settings};
    ToolInstallFlow tools(ToolLocator::process(), settings, [&library] { return library.folder(); });
    MainWindow window(new MainWindowPresenter(new FakeQueue, &tools, library, settings), HandedServices::navigator());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvantis"));
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
}

#include "platform/PlatformNotices.h"
#include "platform/PlatformResources.h"

#include <QFile>

TEST(PlatformNotices, BundledSoundExistsAndMissingServicesAreHarmless)
{
    initPlatformResources();
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/sounds/Glass.wav")));
    PlatformNotices notices;
    // An unknown sound has no resource and must be skipped without touching the audio system.
    notices.playSound(QStringLiteral("NoSuchSound"));
    // No session bus in the test environment: the call must return without effect.
    notices.showNotification(QStringLiteral("Download complete"), QStringLiteral("title"));
}
