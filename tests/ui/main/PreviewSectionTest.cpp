/*
 * Drives the PreviewSection widget over a real PreviewPresenter whose loads are ready futures. A
 * test sets the outcome in the InstantLoads fields, shows a file, and lets one pass of the event
 * loop carry the result into the widgets. It then clicks controls and reads back the media slot,
 * name line, palette, settings or stored source details. Tests about the name line and the file's
 * controls skip the presenter and give the section its file through setFile.
 */
#include "WaitFor.h"
#include "../HandedServices.h"
#include "core/base/Defaults.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/main/preview/FailurePanel.h"
#include "ui/main/preview/FileNameLine.h"
#include "ui/main/preview/PlayerView.h"
#include "ui/main/preview/PreviewPresenter.h"
#include "ui/main/preview/PreviewSection.h"
#include "ui/main/preview/SourceDetailsPopover.h"
#include "ui/main/rules/SourceDetails.h"
#include "ui/widgets/HuePulse.h"

#include "TempHome.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage frame(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Loads that answer at once, as the test sets them.
struct InstantLoads
{
    // The loaders capture this object and read the fields when a load starts, so a test can change
    // them between files but must do so before showing the next one. Left null, still stands for a
    // failed load and poster for a file without a picture.
    QImage still;
    QImage poster;
    bool playable = true;

    PreviewPresenter::Loaders loaders()
    {
        return {[this](const QString &) { return QtFuture::makeReadyFuture(still); },
                [this](const QString &) { return QtFuture::makeReadyFuture(poster); },
                [this](MediaPlayer *) { return QtFuture::makeReadyFuture(playable); }};
    }
};

class PreviewSectionTest : public HandedServicesTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the section below is built with settings().
        HandedServicesTest::SetUp();
        // Replaced before a file is shown, so that no test reads the made-up paths from disk.
        model.setLoadersForTesting(loads.loaders());
        section = std::make_unique<PreviewSection>(&model, &details, &helpPulse, settings());
        section->resize(432, 300);
        section->show();
    }
    void TearDown() override
    {
        // The section goes before the base tears down, as it was built on the settings handed out
        // there.
        section.reset();
        HandedServicesTest::TearDown();
    }

    void settle() { QCoreApplication::processEvents(); }

    // Declared before the model, whose loaders point into it, so it is destroyed after the model.
    InstantLoads loads;
    PreviewPresenter model;
    SourceDetails details{library()};
    HuePulse helpPulse;
    std::unique_ptr<PreviewSection> section;
};

} // namespace

TEST_F(PreviewSectionTest, TheSlotShowsTheImageThePlayerOrTheFailurePanel)
{
    loads.still = frame(800, 600);
    model.showNewFile(QStringLiteral("/lib/photo.jpg"));
    settle();
    // The image page is recognised by elimination: it is neither the player nor the failure panel.
    EXPECT_NE(section->mediaSlot()->currentWidget(), section->playerView());
    EXPECT_NE(section->mediaSlot()->currentWidget(), section->failurePanel());
    // The 800 by 600 still does not stretch the slot, which keeps its height of 140; the failure
    // panel below brings it down to 100.
    EXPECT_EQ(section->mediaSlot()->height(), 140);

    loads.poster = frame(480, 270);
    model.showNewFile(QStringLiteral("/lib/clip.mp4"));
    settle();
    EXPECT_EQ(section->mediaSlot()->currentWidget(), section->playerView());
    EXPECT_TRUE(section->playerView()->posterShown());
    // The click has to travel from the view to the presenter and back before the poster is gone.
    QTest::mouseClick(section->playerView()->posterView(), Qt::LeftButton);
    EXPECT_FALSE(section->playerView()->posterShown());

    loads.playable = false;
    model.showPickedFile(QStringLiteral("/lib/old.webm"));
    settle();
    EXPECT_EQ(section->mediaSlot()->currentWidget(), section->failurePanel());
    EXPECT_EQ(section->mediaSlot()->height(), 100);
}

TEST_F(PreviewSectionTest, TheFailurePanelAsksForHelpAsFromAnError)
{
    loads.playable = false;
    model.showNewFile(QStringLiteral("/lib/old.webm"));
    settle();
    // The hand-over is stored before the request, so the help page built for it reads it.
    QList<bool> handOverAtRequest;
    // The setting is read while the signal is being emitted. Reading it after the click would not
    // show which of the two came first.
    QObject::connect(section->failurePanel(), &FailurePanel::helpRequested, section.get(),
                     [&] { handOverAtRequest << settings().helpOpenedFromError(); });
    QTest::mouseClick(section->failurePanel()->helpButton(), Qt::LeftButton);
    // The one-element list also proves that a click asks for help exactly once.
    EXPECT_EQ(handOverAtRequest, QList<bool>{true});
}

TEST_F(PreviewSectionTest, TheNameLineFadesLongBasesOnly)
{
    // The limit counts the base name alone: 35 letters plus ".mp4" fit, and one letter more is
    // cut.
    section->setFile(QStringLiteral("/lib/x.mp4"), QString(35, QLatin1Char('a')) + QStringLiteral(".mp4"), {});
    EXPECT_FALSE(section->nameLine()->line().cut);
    section->setFile(QStringLiteral("/lib/x.mp4"), QString(36, QLatin1Char('a')) + QStringLiteral(".mp4"), {});
    EXPECT_TRUE(section->nameLine()->line().cut);
    // A cut name has a fixed width for its base, while the extension is added at its full width in
    // the line's own font.
    EXPECT_EQ(section->nameLine()->sizeHint().width(),
              FileNameLine::cutWidth + QFontMetrics(section->nameLine()->font()).horizontalAdvance(QStringLiteral(".mp4")));
}

TEST_F(PreviewSectionTest, ANewFileMakesTheRevealControlPulse)
{
    // Taken before the pulse starts, to compare with both the coloured and the restored state.
    const QColor resting = section->revealButton()->palette().color(QPalette::ButtonText);
    model.showNewFile(QStringLiteral("/lib/clip.mp4"));
    settle();
    ASSERT_TRUE(model.finderPulse()->isAnimating());
    // Waits for the hue to move well away from its start, so that the colour comparison does not
    // depend on how soon the first step comes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.finderPulse()->hue() > 0.3; }, kEventLimitMs));
    EXPECT_NE(section->revealButton()->palette().color(QPalette::ButtonText), resting);
    model.finderPulse()->stop();
    EXPECT_EQ(section->revealButton()->palette().color(QPalette::ButtonText), resting);
}

// With no file manager on the session bus and no folder opener on the path, "show in folder"
// says so and names the file, instead of doing nothing.
TEST_F(PreviewSectionTest, ShowInFolderWithoutAFileManagerSaysWhereTheFileIs)
{
    // An empty directory serves twice: as a search path where no program is found, and as the
    // place of a bus socket that does not exist.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + emptyPath.path().toLocal8Bit() + "/no-bus");
    section->setFile(QStringLiteral("/lib/clip.mp4"), QStringLiteral("clip.mp4"), QString());
    QTest::mouseClick(section->revealButton(), Qt::LeftButton);
    // Restored straight after the click and before the first assertion, which could leave the test
    // early and pass the broken environment on to later tests.
    qputenv("PATH", path);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);

    // The notice is looked up among the application's top-level windows. The click has already
    // returned while it is open, so the notice must not block its caller.
    QMessageBox *notice = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            notice = box;
    }
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("couldn't find a file manager")));
    EXPECT_TRUE(notice->text().endsWith(QStringLiteral("/lib/clip.mp4")));
    notice->close();
}

TEST_F(PreviewSectionTest, SourceDetailsAreSavedForThePreviewedClip)
{
    // The third argument is the clip's id, the key under which the details are looked up at the
    // end.
    section->setFile(homePath(QStringLiteral("clip [abc123].mp4")), QStringLiteral("clip [abc123].mp4"),
                     QStringLiteral("abc123"));
    QTest::mouseClick(section->sourceButton(), Qt::LeftButton);
    SourceDetailsPopover *popover = section->popover();
    ASSERT_TRUE(popover->isVisible());
    // With nothing filled in there is nothing to save.
    EXPECT_FALSE(popover->saveButton()->isEnabled());

    OriginalSourceDraft draft;
    draft.title = QStringLiteral("Film Title");
    // The draft is set on the shared SourceDetails instead of being typed; the open popover has to
    // follow it and enable its button.
    details.setDraft(draft);
    ASSERT_TRUE(popover->saveButton()->isEnabled());
    QTest::mouseClick(popover->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(popover->isVisible());
    // Looked up in the library's store by id alone, so the title must have got past the popover
    // and its draft.
    const auto stored = library().originalSources().lookup(QStringLiteral("abc123"), std::nullopt);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, QStringLiteral("Film Title"));
}
