/*
 * Drives a PreviewPresenter whose three loads (still, poster, playability) are replaced by
 * promises the test resolves by hand, so each test decides the order in which answers arrive.
 * Showing a file makes the presenter start a load, which lands in one of the Pending maps; finish
 * with the same path then delivers the answer and runs the event loop. The outcome is read from
 * the presenter's slot, player and poster. Finishing a path that was not started throws from the
 * map lookup, so a load the presenter failed to request fails the test as well.
 */
#include "ui/main/preview/PreviewPresenter.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Loads that finish only when the test says so, keyed by file.
template <typename T>
struct Pending
{
    // Holds unfinished promises alive, because destroying an unfinished QPromise cancels its
    // future. Starting a key again replaces, and so cancels, the earlier load.
    std::map<QString, std::shared_ptr<QPromise<T>>> promises;

    QFuture<T> start(const QString &key)
    {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        promises[key] = promise;
        return promise->future();
    }
    void finish(const QString &key, const T &value)
    {
        auto promise = promises.at(key);
        // The result has to go in before finish(): a finished future takes no more results.
        promise->addResult(value);
        promise->finish();
        QCoreApplication::processEvents(); // the model continues on the GUI thread
    }
};

QImage picture(int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

class PreviewPresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In order: still, poster, playability. The last is handed the player rather than a path,
        // so its key is the source path the player already has when the question is asked.
        model.setLoadersForTesting({
            [this](const QString &path) { return stills.start(path); },
            [this](const QString &path) { return posters.start(path); },
            [this](MediaPlayer *player) { return playable.start(player->sourcePath()); },
        });
    }

    // Declared before the pending loads and so destroyed after them.
    PreviewPresenter model;
    Pending<QImage> stills;
    Pending<QImage> posters;
    Pending<bool> playable;
};

} // namespace

TEST_F(PreviewPresenterTest, ANewImageShowsWhenItLoadsAndThePulseStarts)
{
    // The upper-case extension must still count as an image; otherwise no still would be pending
    // under this path.
    model.showNewFile(QStringLiteral("/lib/photo.JPG"));
    EXPECT_EQ(model.slot(), PreviewSlot::Nothing);
    // The pulse belongs to the arrival of the file, not to the end of its load.
    EXPECT_TRUE(model.finderPulse()->isAnimating());
    stills.finish(QStringLiteral("/lib/photo.JPG"), picture(40));
    EXPECT_EQ(model.slot(), PreviewSlot::Image);
    EXPECT_EQ(model.player(), nullptr);
}

TEST_F(PreviewPresenterTest, AnImageThatDoesNotLoadLeavesTheSlotEmpty)
{
    model.showPickedFile(QStringLiteral("/lib/missing.png"));
    // A null image stands for a failed load. The slot stays at Nothing, whereas an unplayable
    // video moves it to Failed.
    stills.finish(QStringLiteral("/lib/missing.png"), QImage());
    EXPECT_EQ(model.slot(), PreviewSlot::Nothing);
    EXPECT_FALSE(model.finderPulse()->isAnimating()); // a pick never pulses
}

TEST_F(PreviewPresenterTest, APlayableVideoGetsAPlayerAndThenItsPoster)
{
    model.showNewFile(QStringLiteral("/lib/clip.mp4"));
    playable.finish(QStringLiteral("/lib/clip.mp4"), true);
    ASSERT_EQ(model.slot(), PreviewSlot::Player);
    // The poster's place is kept while its frame is grabbed: the controls do not show meanwhile.
    EXPECT_TRUE(model.posterVisible());
    posters.finish(QStringLiteral("/lib/clip.mp4"), picture(480));
    EXPECT_TRUE(model.posterVisible());

    model.clickPoster();
    EXPECT_FALSE(model.posterVisible());
    EXPECT_FALSE(model.showingPoster());
    EXPECT_EQ(model.player()->position(), 0);
}

TEST_F(PreviewPresenterTest, AudioPlaysWithoutAPoster)
{
    model.showNewFile(QStringLiteral("/lib/song.mp3"));
    playable.finish(QStringLiteral("/lib/song.mp3"), true);
    // The poster's place is held for audio too, until the null image answers that there is no
    // picture.
    EXPECT_TRUE(model.posterVisible());
    posters.finish(QStringLiteral("/lib/song.mp3"), QImage());
    EXPECT_EQ(model.slot(), PreviewSlot::Player);
    EXPECT_FALSE(model.posterVisible());
}

TEST_F(PreviewPresenterTest, ANewFileKeepsTheLastPlayerUntilItsOwnLoadEnds)
{
    model.showNewFile(QStringLiteral("/lib/one.mp4"));
    playable.finish(QStringLiteral("/lib/one.mp4"), true);
    MediaPlayer *first = model.player();
    ASSERT_NE(first, nullptr);

    model.showNewFile(QStringLiteral("/lib/two.webm"));
    // The second file's answer is still open, so the first player stays; the negative answer below
    // removes it.
    EXPECT_EQ(model.player(), first);
    playable.finish(QStringLiteral("/lib/two.webm"), false);
    EXPECT_EQ(model.slot(), PreviewSlot::Failed);
    EXPECT_EQ(model.player(), nullptr);
}

TEST_F(PreviewPresenterTest, APickDropsThePlayerAtOnceAndFailsOnItsOwn)
{
    model.showNewFile(QStringLiteral("/lib/one.mp4"));
    playable.finish(QStringLiteral("/lib/one.mp4"), true);
    model.showPickedFile(QStringLiteral("/lib/old.mkv"));
    EXPECT_EQ(model.player(), nullptr);
    // Unlike a new file, a pick empties the slot before its own answer is known.
    EXPECT_EQ(model.slot(), PreviewSlot::Nothing);
    playable.finish(QStringLiteral("/lib/old.mkv"), false);
    EXPECT_EQ(model.slot(), PreviewSlot::Failed);
}

TEST_F(PreviewPresenterTest, LoadsThatEndAfterAnotherFileWasChosenAreDropped)
{
    // A slow poster of the first video arrives while a still is previewed.
    model.showNewFile(QStringLiteral("/lib/slow.mp4"));
    playable.finish(QStringLiteral("/lib/slow.mp4"), true);
    model.showPickedFile(QStringLiteral("/lib/photo.png"));
    stills.finish(QStringLiteral("/lib/photo.png"), picture(20));
    // Had this late poster been accepted, the presenter would hold an image for a file no longer
    // previewed.
    posters.finish(QStringLiteral("/lib/slow.mp4"), picture(480));
    EXPECT_EQ(model.slot(), PreviewSlot::Image);
    EXPECT_TRUE(model.posterImage().isNull());

    // A slow still and a slow playability answer of earlier picks change nothing either.
    model.showPickedFile(QStringLiteral("/lib/big.tiff"));
    model.showPickedFile(QStringLiteral("/lib/old.webm"));
    model.showPickedFile(QStringLiteral("/lib/now.mp4"));
    stills.finish(QStringLiteral("/lib/big.tiff"), picture(30));
    playable.finish(QStringLiteral("/lib/old.webm"), false);
    // Accepting the answer for old.webm would have given Failed here; Nothing shows that now.mp4
    // is still awaited.
    EXPECT_EQ(model.slot(), PreviewSlot::Nothing);
    playable.finish(QStringLiteral("/lib/now.mp4"), true);
    EXPECT_EQ(model.slot(), PreviewSlot::Player);
    EXPECT_EQ(model.player()->sourcePath(), QStringLiteral("/lib/now.mp4"));
}

TEST_F(PreviewPresenterTest, NoFileClearsThePlayerWithoutAPulse)
{
    model.showNewFile(QStringLiteral("/lib/one.mp4"));
    playable.finish(QStringLiteral("/lib/one.mp4"), true);
    // Showing one.mp4 started the pulse. It is stopped here so that the last check can tell
    // whether the empty call starts it again.
    model.finderPulse()->stop();
    // Set up after the first player has arrived, so the count covers its removal alone.
    QSignalSpy players(&model, &PreviewPresenter::playerChanged);
    model.showNewFile(std::nullopt);
    EXPECT_EQ(model.player(), nullptr);
    EXPECT_EQ(players.count(), 1);
    EXPECT_EQ(model.slot(), PreviewSlot::Nothing);
    EXPECT_FALSE(model.finderPulse()->isAnimating());
}
