/*
 * Checks the functions behind a download press: what to do with an address, what the duplicate
 * banner says, and which playlist entry a link names. Each test feeds in plain values and compares
 * what comes back, so no window, running queue or log file takes part. The log reaches
 * decideDownload as a lookup function, which lets the first test see whether it was consulted as
 * well as what was decided. The banner test changes the time zone of the whole process and
 * restores it before it ends.
 */
#include "ui/main/DownloadDecision.h"


#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

const QString kAddress = QStringLiteral("https://video.example/watch?v=abc");

QueueItem queued(const QString &url, const DownloadState &state)
{
    QueueItem item;
    item.url = url;
    item.state = state;
    return item;
}

// The date is read as UTC by the banner test: 10:00 becomes 15:30 in Kolkata, five and a half
// hours ahead.
HistoryEntry logged(const QString &url)
{
    HistoryEntry entry;
    entry.url = url;
    entry.date = QStringLiteral("2024-03-05 10:00");
    entry.filename = QStringLiteral("clip.mp4");
    return entry;
}

} // namespace

TEST(DownloadDecision, ChecksQueueThenLogThenImageThenPlaylist)
{
    using K = DownloadDecision::Kind;
    const QString image = QStringLiteral("https://cdn.example/p.jpg");
    const struct {
        const char *name;
        QString address;
        QList<QueueItem> queue;
        QList<HistoryEntry> log;
        K kind;
        // Whether the lookup must have run. It is false just for the two rows that stop at the
        // queue, so images and addresses to be probed are shown to pass the log first.
        bool logRead;
    } cases[] = {
        {"waiting in the queue", kAddress, {queued(kAddress, DownloadState::idle())}, {logged(kAddress)},
         K::AlreadyInQueue, false},
        {"running in the queue", kAddress, {queued(kAddress, DownloadState::merging())}, {}, K::AlreadyInQueue, false},
        {"finished in the queue goes on to the log", kAddress, {queued(kAddress, DownloadState::complete())},
         {logged(kAddress)}, K::AlreadyLogged, true},
        {"failed in the queue goes on", kAddress, {queued(kAddress, DownloadState::error(QStringLiteral("x")))}, {},
         K::ProbePlaylist, true},
        {"another address waits", kAddress, {queued(kAddress + u'x', DownloadState::idle())}, {}, K::ProbePlaylist, true},
        {"logged", kAddress, {}, {logged(QStringLiteral("https://other.example/")), logged(kAddress)},
         K::AlreadyLogged, true},
        {"a logged image shows the banner too", image, {}, {logged(image)}, K::AlreadyLogged, true},
        {"addresses compare case-sensitively", kAddress, {}, {logged(QStringLiteral("https://Video.example/watch?v=abc"))},
         K::ProbePlaylist, true},
        {"image", image, {}, {}, K::DirectImage, true},
        {"anything else is probed", kAddress, {}, {}, K::ProbePlaylist, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool logRead = false;
        const DownloadDecision decision = decideDownload(
            c.address, c.queue,
            [&](const QString &url) -> std::optional<HistoryEntry> {
                logRead = true;
                for (const HistoryEntry &entry : c.log) {
                    if (entry.url == url)
                        return entry;
                }
                return std::nullopt;
            },
            [](const QString &url) { return url.endsWith(QLatin1String(".jpg")); });
        EXPECT_EQ(decision.kind, c.kind);
        EXPECT_EQ(logRead, c.logRead);
        // An entry comes back exactly when the answer is AlreadyLogged. Its address is compared
        // too, because the "logged" row lists another address first and a lookup result must not
        // be mixed up.
        EXPECT_EQ(decision.loggedEntry.has_value(), c.kind == K::AlreadyLogged);
        if (decision.loggedEntry) {
            EXPECT_EQ(decision.loggedEntry->url, c.address);
        }
    }
}

TEST(DownloadDecision, BannerShowsTheLoggedDateInLocalTime)
{
    // A null array means TZ was not set, which differs from set but empty; the end of the test
    // needs this to choose between unsetting and restoring.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Kolkata");
    // The C library keeps the zone it read earlier, so it is told to read TZ again after each
    // change.
    tzset();
    HistoryEntry entry = logged(kAddress);
    EXPECT_EQ(duplicateBannerText(entry, true),
              QStringLiteral("already downloaded 2024-03-05 15:30 — file is in your library"));
    EXPECT_EQ(duplicateBannerText(entry, false),
              QStringLiteral("already downloaded 2024-03-05 15:30 — file not found in library"));
    // A date that does not read is shown as its first 16 characters.
    entry.date = QStringLiteral("sometime last week, probably");
    EXPECT_EQ(duplicateBannerText(entry, false),
              QStringLiteral("already downloaded sometime last we — file not found in library"));
    if (savedTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedTz);
    tzset();
}

// The value of v is matched with an entry's first field and the entry's own address is returned.
// With v=aaa&v=bbb the first one wins, giving the aaa address; an unknown, empty or absent v gives
// nothing.
TEST(DownloadDecision, SingleEntryComesFromTheLinksVQueryItem)
{
    const QList<PlaylistItem> entries{{QStringLiteral("aaa"), QStringLiteral("first"), QStringLiteral("https://v.example/aaa"), true},
                                       {QStringLiteral("bbb"), QStringLiteral("second"), QStringLiteral("https://v.example/bbb"), true}};
    const struct {
        const char *address;
        std::optional<QString> single;
    } cases[] = {
        {"https://v.example/watch?v=bbb&list=PL1", QStringLiteral("https://v.example/bbb")},
        {"https://v.example/watch?list=PL1&v=aaa&v=bbb", QStringLiteral("https://v.example/aaa")},
        {"https://v.example/watch?v=zzz&list=PL1", std::nullopt},
        {"https://v.example/watch?v=&list=PL1", std::nullopt},
        {"https://v.example/playlist?list=PL1", std::nullopt},
        {"https://v.example/playlist", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(singleEntryURL(QString::fromLatin1(c.address), entries), c.single) << c.address;
}
