/*
 * Checks what is decided for a file or folder dropped on the history, given the library's folder.
 * The case lays out real files and folders in a temporary home first, then asks about each path
 * and compares the action and, for a single adoption, the whole decision.
 */
#include "TempHome.h"

#include "ui/history/HistoryDropRules.h"

#include <QDir>

#include <gtest/gtest.h>

using DropDecision::Action;

class HistoryDropRulesTest : public TempHomeTest
{
};

TEST_F(HistoryDropRulesTest, ClassifiesDroppedFiles)
{
    const QString library = homePath(QStringLiteral("Videos/Corvantis"));
    const QString inLibrary = writeFile(QStringLiteral("Videos/Corvantis/clip.mp4"), "x");
    const QString proxy = writeFile(QStringLiteral("Videos/Corvantis/_proxies/clip_proxy_draft.mp4"), "x");
    // The capitals in the suffix are deliberate input: the timeline has to be recognised whatever
    // its case.
    const QString timeline = writeFile(QStringLiteral("in/Edit.FCPXML"), "x");
    const QString loose = writeFile(QStringLiteral("in/loose.mov"), "x");
    const QString notMedia = writeFile(QStringLiteral("in/notes.txt"), "x");
    const QString one = writeFile(QStringLiteral("one/a.mp4"), "x");
    writeFile(QStringLiteral("three/b.mp4"), "x");
    writeFile(QStringLiteral("three/a.mov"), "x");
    writeFile(QStringLiteral("three/sub/c.wav"), "x");
    writeFile(QStringLiteral("none/readme.txt"), "x");
    // This timeline is a folder, and it is dropped below with a slash at its end; neither may make
    // it pass for a folder of media.
    QDir().mkpath(homePath(QStringLiteral("in/Cut.fcpxmld")));

    EXPECT_EQ(HistoryDropRules::forFile(inLibrary, library).action, Action::Ignore);
    EXPECT_EQ(HistoryDropRules::forFile(proxy, library).action, Action::Ignore);
    EXPECT_EQ(HistoryDropRules::forFile(timeline, library).action, Action::OpenReport);
    EXPECT_EQ(HistoryDropRules::forFile(homePath(QStringLiteral("in/Cut.fcpxmld/")), library).action,
              Action::OpenReport);
    EXPECT_EQ(HistoryDropRules::forFile(loose, library), (DropDecision::Decision{Action::AdoptFile, loose, {}, {}}));
    EXPECT_EQ(HistoryDropRules::forFile(notMedia, library).action, Action::Ignore);

    EXPECT_EQ(HistoryDropRules::forFile(homePath(QStringLiteral("none")), library).action, Action::Ignore);
    // A folder holding one media file gives the same decision as dropping that file itself.
    EXPECT_EQ(HistoryDropRules::forFile(homePath(QStringLiteral("one")), library),
              (DropDecision::Decision{Action::AdoptFile, one, {}, {}}));
    const auto three = HistoryDropRules::forFile(homePath(QStringLiteral("three")), library);
    EXPECT_EQ(three.action, Action::AdoptBatch);
    // The third file lies in a subfolder, so the search for media goes below the dropped folder.
    EXPECT_EQ(three.files.size(), 3);

    // a folder beside the library whose name only starts like it is not inside it
    const QString beside = writeFile(QStringLiteral("Videos/Corvantis2/d.mp4"), "x");
    EXPECT_EQ(HistoryDropRules::forFile(beside, library).action, Action::AdoptFile);
}
