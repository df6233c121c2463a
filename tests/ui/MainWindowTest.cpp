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

#include "WaitFor.h"

#include <QSoundEffect>

// The program does not link the media framework: a sound is made by its module, once, and the
// same effect plays it the next time.
TEST(PlatformNotices, ABundledSoundIsMadeByTheMediaModuleOnce)
{
    initPlatformResources();
    PlatformNotices notices;
    notices.playSound(QStringLiteral("Glass"));
    notices.playSound(QStringLiteral("Glass"));
    const QList<QSoundEffect *> effects = notices.findChildren<QSoundEffect *>();
    ASSERT_EQ(effects.size(), 1);
    EXPECT_EQ(effects.constFirst()->source(), QUrl(QStringLiteral("qrc:/sounds/Glass.wav")));
    // The framework reads the sound on a thread of its own: it must be done before the test ends.
    QSoundEffect *effect = effects.constFirst();
    EXPECT_TRUE(QTest::qWaitFor([effect] { return effect->status() == QSoundEffect::Ready || effect->status() == QSoundEffect::Error; },
                                kEventLimitMs));
}
