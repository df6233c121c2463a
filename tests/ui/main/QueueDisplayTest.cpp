/*
 * Checks the QueueDisplay functions that turn queue items and their states into what the user
 * sees: row order, groups, notices, error state, citations and the re-download note. Items go in
 * as plain values and results are compared directly, so no window, model or event loop takes part.
 * Most of the rules depend on an item's state, and those on the order and the error state also on
 * its place in the queue.
 */
#include "NamedItem.h"

#include "ui/main/QueueDisplay.h"


#include <gtest/gtest.h>

namespace {

// Reduces items to their titles, so that a wrong order can be read from the failure message.
QStringList titles(const QList<QueueItem> &items)
{
    QStringList names;
    for (const QueueItem &i : items)
        names.append(i.title);
    return names;
}

} // namespace

TEST(QueueDisplay, RunningThenWaitingThenFinishedInQueueOrder)
{
    const QList<QueueItem> queue{
        namedItem(QStringLiteral("A"), DownloadState::error(QStringLiteral("HTTP 404"))),
        namedItem(QStringLiteral("B"), DownloadState::idle()),
        namedItem(QStringLiteral("C"), DownloadState::downloading()),
        namedItem(QStringLiteral("D"), DownloadState::complete()),
        namedItem(QStringLiteral("E"), DownloadState::idle()),
    };
    // C is running and comes first, then B and E, which wait. The failed A and the complete D
    // share the last block, where queue order alone puts A ahead of D.
    EXPECT_EQ(titles(QueueDisplay::sortedItems(queue)), QStringList({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("E"), QStringLiteral("A"), QStringLiteral("D")}));
}

TEST(QueueDisplay, EveryStateFallsInItsGroup)
{
    using G = QueueDisplay::StateGroup;
    // Fetching, downloading, merging and encoding all count as running. Failed is a group of its
    // own here, though it sorts together with Finished.
    const struct {
        DownloadState state;
        G group;
    } cases[] = {
        {DownloadState::idle(), G::Waiting},
        {DownloadState::fetchingMetadata(), G::Running},
        {DownloadState::downloading(), G::Running},
        {DownloadState::merging(), G::Running},
        {DownloadState::encoding(), G::Running},
        {DownloadState::complete(), G::Finished},
        {DownloadState::error(QStringLiteral("Cancelled")), G::Failed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QueueDisplay::groupOf(c.state), c.group) << static_cast<int>(c.state.kind());
}

TEST(QueueDisplay, NoticesAndClearFinished)
{
    const QString longNotice = QStringLiteral(
        "note: your next download will start when the current one finishes! if we do downloads "
        "simultaneously, we risk getting your IP blocked. so, downloads run one at a time. hang tight...");
    const QString shortNotice =
        QStringLiteral("hang tight -- downloads run one at a time so the site doesn't block your IP.");
    const QueueItem running = namedItem(QStringLiteral("r"), DownloadState::encoding());
    const QueueItem waiting = namedItem(QStringLiteral("w"), DownloadState::idle());
    const QueueItem done = namedItem(QStringLiteral("d"), DownloadState::complete());
    const QueueItem failed = namedItem(QStringLiteral("f"), DownloadState::error(QStringLiteral("x")));
    const struct {
        const char *name;
        QList<QueueItem> items;
        // Empty when no notice is due. It takes a running item and a waiting one: the first
        // waiting item brings the long text, a second one the short text, wherever the running
        // item stands in the list.
        QString notice;
        // True as soon as one item is complete or failed, whatever else is in the queue.
        bool clearFinished;
    } cases[] = {
        {"empty", {}, {}, false},
        {"one running, one waiting", {running, waiting}, longNotice, false},
        {"one running, two waiting", {waiting, running, waiting}, shortNotice, false},
        {"all waiting", {waiting, waiting}, {}, false},
        {"running alone", {running}, {}, false},
        {"a finished one", {done, waiting}, {}, true},
        {"a failed one", {running, failed}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueueDisplay::oneAtATimeNotice(c.items), c.notice);
        EXPECT_EQ(QueueDisplay::hasDone(c.items), c.clearFinished);
    }
}

TEST(QueueDisplay, ErrorStateFollowsOnlyTheLastItem)
{
    const QueueItem failed = namedItem(QStringLiteral("f"), DownloadState::error(QStringLiteral("x")));
    const QueueItem waiting = namedItem(QStringLiteral("w"), DownloadState::idle());
    // An empty queue has no last item and must count as no error.
    EXPECT_FALSE(QueueDisplay::isErrorState({}));
    EXPECT_TRUE(QueueDisplay::isErrorState({waiting, failed}));
    // The same two items the other way round: an item queued after a failure ends the error state.
    EXPECT_FALSE(QueueDisplay::isErrorState({failed, waiting}));
}

TEST(QueueDisplay, AttributionNamesTheTitleOrTheAddress)
{
    QueueItem titled = namedItem(QStringLiteral("Storm over the bay"), DownloadState::complete());
    EXPECT_EQ(QueueDisplay::attributionText(titled),
              QStringLiteral("Source: Storm over the bay\nURL: https://v.example/Storm over the bay"));
    QueueItem untitled = titled;
    // Without a title the address takes its place, in the row as well as in the citation's source
    // line.
    untitled.title.clear();
    EXPECT_EQ(QueueDisplay::rowTitle(untitled), untitled.url);
    EXPECT_EQ(QueueDisplay::attributionText(untitled),
              QStringLiteral("Source: ") + untitled.url + QStringLiteral("\nURL: ") + untitled.url);

    // A long title is cut for the row, never in a citation; the engine's data is no part of it.
    QueueItem long_ = titled;
    long_.fullTitle = QStringLiteral("Storm over the bay, filmed from the lighthouse at dawn");
    // Cuts the title to "Storm over the bay, filmed from the ligh". The citation must take
    // fullTitle, or it would end in the middle of that word.
    long_.title = long_.fullTitle.left(40);
    // The citation drops everything from the "#" on and keeps the address before it unchanged.
    long_.url = QStringLiteral("http://127.0.0.1:8000/storm.mp4#__youtubedl_smuggle=%7B%7D");
    EXPECT_EQ(QueueDisplay::attributionText(long_),
              QStringLiteral("Source: Storm over the bay, filmed from the lighthouse at dawn\n"
                             "URL: http://127.0.0.1:8000/storm.mp4"));
}

TEST(QueueDisplay, RedownloadSkipNote)
{
    // Nothing skipped gives no note at all; one item takes the singular and two the plural.
    EXPECT_EQ(QueueDisplay::redownloadSkipNote(0), QString());
    EXPECT_EQ(QueueDisplay::redownloadSkipNote(1), QStringLiteral("1 item skipped — no download URL (e.g. original footage)"));
    EXPECT_EQ(QueueDisplay::redownloadSkipNote(2), QStringLiteral("2 items skipped — no download URL (e.g. original footage)"));
}
