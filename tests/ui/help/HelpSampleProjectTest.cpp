/*
 * Presses the help page's sample project button and checks what leaves the page: the bus signal
 * and the request to open a timeline. Both listeners append to the same list of strings, so one
 * comparison proves the number of calls as well as their order.
 */
#include "../../core/download/QStringPrinter.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/base/Paths.h"
#include "core/records/Library.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpView.h"
#include "ui/help/SampleProjectSection.h"
#include "ui/shell/WindowNavigator.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <memory>

class HelpSampleProjectTest : public TempHomeTest
{
};

TEST_F(HelpSampleProjectTest, EachPressReloadsTheHistoryThenOpensTheDemoTimelineAndAFailedWriteOpensNothing)
{
    // Declared before the objects whose callbacks capture it by reference, so it is destroyed
    // after them.
    QStringList calls;
    QObject context;
    QObject::connect(&AppBus::shared(), &AppBus::downloadComplete, &context,
                     [&calls] { calls.append(QStringLiteral("downloadComplete")); });
    WindowNavigator navigator({.history = [&calls](HistoryTab tab, const QString &timeline, bool fromDemo) {
        calls.append(QStringLiteral("open %1 %2 demo=%3")
                         .arg(historyTabText(tab), timeline, fromDemo ? u"true" : u"false"));
    }});
    HelpPageServices services;
    services.navigator = &navigator;
    HelpView view(new HelpPagePresenter(library(), settings(), services));
    QPushButton *load = view.sampleProject()->loadButton();
    ASSERT_EQ(load->text(), QStringLiteral("load demo project"));
    const QString timeline = Paths::privateTempFolder() + QStringLiteral("/Corvantis_demo_timeline.fcpxml");
    const QString opened = QStringLiteral("open source report %1 demo=true").arg(timeline);

    load->click();
    EXPECT_EQ(calls.join(u'|').toStdString(), (QStringLiteral("downloadComplete|") + opened).toStdString());
    EXPECT_TRUE(readFile(timeline).startsWith("<?xml"));

    // Written anew and opened again.
    ASSERT_TRUE(QFile::remove(timeline));
    // With the file gone, its presence afterwards can only come from this second press.
    load->click();
    EXPECT_EQ(calls.join(u'|').toStdString(), QStringLiteral("downloadComplete|%1|downloadComplete|%1").arg(opened).toStdString());
    EXPECT_TRUE(QFile::exists(timeline));

    // A folder in the timeline's place: the reload is posted, nothing opens.
    ASSERT_TRUE(QFile::remove(timeline));
    // A directory at the file's own path makes opening it for writing fail.
    ASSERT_TRUE(QDir().mkpath(timeline));
    // Drops the four entries of the first two presses, so the comparison below covers the third
    // alone.
    calls.clear();
    load->click();
    EXPECT_EQ(calls.join(u'|').toStdString(), "downloadComplete");
    QDir(timeline).removeRecursively();
}
