/*
 * Runs proxy generation in the history tab against a fake generator whose futures the case
 * resolves by hand, so that start, success, failure and cancel come at chosen moments. The fixture
 * loads three log rows, two of them with files, and gives the fake to the tab's proxies; a case
 * starts jobs, ends them by their start index and polls until the end has been handled. Sounds go
 * into a list instead of being played, and that list shows how jobs ended. The later cases check
 * the badge's bar arithmetic, the badge menu and the drag data without starting a job.
 */
#include "HistoryTabFixture.h"
#include "LoggedEvents.h"
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/DesktopNotices.h"
#include "core/base/DiagnosticsManager.h"
#include "core/history/ProxyQueueManager.h"
#include "core/tools/ProcessRunner.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryRowDelegate.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/ProxyBadgePaint.h"

#include <QMenu>
#include <QMimeData>
#include <QPromise>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using ProxyQueueManager::Format;

namespace {

// Turns sounds into names in a list, so a case can check both how many were played and which ones.
class RecordedSounds : public DesktopNotices
{
public:
    explicit RecordedSounds(QStringList *sounds)
        : m_sounds(sounds)
    {
    }
    void playSound(const QString &name) override { m_sounds->append(name); }

private:
    // Not owned: the list is a member of the fixture, whose TearDown installs nullptr while the
    // list still exists.
    QStringList *m_sounds;
};

// A stand-in for the media processor: each job registers a (never started) runner and waits for
// the case to end it.
struct FakeGenerator
{
    // The unique_ptr makes a job movable but not copyable. Runner and promise live on the heap, so
    // the pointer given to processRef stays good when the vector grows and moves its jobs.
    struct Job
    {
        QString source;
        std::unique_ptr<ProcessRunner> runner = std::make_unique<ProcessRunner>();
        std::shared_ptr<QPromise<std::optional<QString>>> promise =
            std::make_shared<QPromise<std::optional<QString>>>();
    };
    // Jobs in the order they were started. None is removed, so an index stays valid for the whole
    // case.
    std::vector<Job> jobs;

    HistoryProxies::Generator generator()
    {
        // The lambda keeps a bare pointer to this fake, so the fake has to exist for as long as a
        // job can be started through it.
        return [this](const QString &source, const QString &, Format, ProxyQueueManager::ProgressHandler,
                      ProxyQueueManager::ProcessRef processRef) {
            // The reference holds only until another emplace_back moves the storage, so it is not
            // kept beyond this call.
            Job &job = jobs.emplace_back();
            job.source = source;
            // QPromise has to be started before results are added to it; here that happens before
            // the future is handed out.
            job.promise->start();
            processRef(job.runner.get());
            return job.promise->future();
        };
    }

    // Ends job `n`, counted from 0 in start order. nullopt stands for a job that made no file. An
    // index that was not started makes at() throw instead of touching a wrong job.
    void finish(std::size_t n, const std::optional<QString> &output)
    {
        jobs.at(n).promise->addResult(output);
        jobs.at(n).promise->finish();
    }
};

class HistoryProxyBatchTest : public HistoryTabFixture
{
protected:
    void SetUp() override
    {
        HistoryTabFixture::SetUp();
        DesktopNotices::install(std::make_unique<RecordedSounds>(&sounds));
    }

    void TearDown() override
    {
        // Takes the recorder out again, so that sounds played after this case do not go to its
        // list.
        DesktopNotices::install(nullptr);
        HistoryTabFixture::TearDown();
    }

    // Three entries; alpha and gamma have their files in the library, beta has none.
    void writeThree()
    {
        writeLog("2024-03-01 09:00,ann,Ann,Alpha,https://example.com/a,20240101,ida,alpha.mp4,,\n"
                 "2024-03-02 09:00,bob,Bob,Beta,https://example.com/b,20240101,idb,beta.mp4,,\n"
                 "2024-03-03 09:00,cid,Cid,Gamma,https://example.com/c,20240101,idc,gamma.mp4,,\n");
        // Only two of the three rows get a file, so a batch over all of them has both kinds of
        // entry: two that can start and one that must fail.
        for (const char *name : {"alpha.mp4", "gamma.mp4"})
            writeFile(m_library->folder() + QLatin1Char('/') + QLatin1String(name), "x");
        HistoryProxies *proxies = tab().proxies();
        // The fake has to be in place before a case starts its first job.
        proxies->setGeneratorForTesting(fake.generator());
        // Failed marks go away by themselves after a delay; short delays keep the waits for that
        // brief.
        proxies->setFailedDelaysForTesting(200, 100);
        // The tab's scan on loading replaces the lists when it lands: let a scan settle first.
        QSignalSpy scanned(&tab(), &HistoryTabPresenter::proxyFilesChanged);
        // The spy is connected before the scan starts, so its signal cannot be missed.
        tab().refreshProxyFileURLs();
        ASSERT_TRUE(waitFor([&scanned] { return scanned.count() > 0; }));
    }

    HistoryProxies &proxies() { return *tab().proxies(); }

    void checkAll()
    {
        for (const HistoryEntry &entry : list().entries())
            list().setChecked(entry.id, true);
    }

    // Sound names in the order played: "Glass" for a success, "Basso" for a failure, nothing for a
    // cancel.
    QStringList sounds;
    FakeGenerator fake;
};

// With all three rows ticked, two jobs start, while beta fails on the spot because it has no file.
// Its mark then goes by itself, without a job having run for it.
TEST_F(HistoryProxyBatchTest, ABatchStartsOneJobPerFileAndMarksTheEntryWithout)
{
    writeThree();
    checkAll();
    tab().batchGenerateProxy(QStringLiteral("draft"), Format::VideoLow);

    // An ASSERT, since the code below ends the jobs by index.
    ASSERT_EQ(fake.jobs.size(), 2u);
    // In the list's stored order, each from the entry's own file.
    QStringList sources;
    for (const auto &job : fake.jobs)
        sources.append(QFileInfo(job.source).fileName());
    // The expected order is read from the list itself, so the check holds whichever way the list
    // sorts its entries.
    QStringList inOrder;
    for (const HistoryEntry &entry : list().entries()) {
        if (entry.filename != QStringLiteral("beta.mp4"))
            inOrder.append(entry.filename);
    }
    EXPECT_EQ(sources, inOrder);
    const HistoryEntry beta = entryNamed(QStringLiteral("beta.mp4"));
    EXPECT_TRUE(proxies().failed(beta.id));
    EXPECT_FALSE(proxies().progress(beta.id));
    // Only beta has failed so far; the two jobs are still open.
    EXPECT_EQ(sounds, QStringList{QStringLiteral("Basso")});
    EXPECT_TRUE(proxies().progress(entryNamed(QStringLiteral("alpha.mp4")).id));
    EXPECT_EQ(list().checkedIDs().size(), 3); // the ticks stay
    ASSERT_TRUE(waitFor([&] { return !proxies().failed(beta.id); }));

    // Both jobs end without a file, and each adds a failure sound to beta's: 1 + 2 = 3.
    for (std::size_t n = 0; n < fake.jobs.size(); ++n)
        fake.finish(n, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return sounds.size() == 3; }));
}

// A running entry is left out of a batch although it is ticked. Alpha's own job makes one, and the
// batch adds just gamma's, so the count goes from 1 to 2 and not to 3.
TEST_F(HistoryProxyBatchTest, ABatchSkipsAnEntryWhoseJobRuns)
{
    writeThree();
    const HistoryEntry alpha = entryNamed(QStringLiteral("alpha.mp4"));
    const HistoryEntry gamma = entryNamed(QStringLiteral("gamma.mp4"));
    proxies().generateProxy(alpha.id, list().fileFor(alpha.id), QStringLiteral("draft"), Format::VideoLow);
    ASSERT_EQ(fake.jobs.size(), 1u);
    list().setChecked(alpha.id, true);
    list().setChecked(gamma.id, true);

    tab().batchGenerateProxy(QStringLiteral("high"), Format::AudioHigh);
    ASSERT_EQ(fake.jobs.size(), 2u);
    EXPECT_EQ(QFileInfo(fake.jobs.at(1).source).fileName(), QStringLiteral("gamma.mp4"));

    // Once alpha's job has ended, the next batch includes it again.
    const QString made = writeFile(m_library->folder() + QStringLiteral("/_proxies/alpha_proxy_draft.mp4"), "v");
    // Job 0 is alpha's. Gamma's job 1 stays open, so the next batch skips gamma and adds alpha
    // alone, as job 2.
    fake.finish(0, made);
    // The end is handled through the event loop; a batch started earlier would still find alpha
    // running and skip it.
    ASSERT_TRUE(waitFor([&] { return !proxies().progress(alpha.id); }));
    tab().batchGenerateProxy(QStringLiteral("high"), Format::AudioHigh);
    ASSERT_EQ(fake.jobs.size(), 3u);
    EXPECT_EQ(QFileInfo(fake.jobs.at(2).source).fileName(), QStringLiteral("alpha.mp4"));
}

TEST_F(HistoryProxyBatchTest, ASuccessIsListedOnceAndACancelShowsAndSoundsNothing)
{
    writeThree();
    const HistoryEntry alpha = entryNamed(QStringLiteral("alpha.mp4"));
    const QString made = writeFile(m_library->folder() + QStringLiteral("/_proxies/alpha_proxy_draft.mp4"), "v");
    // Each round starts exactly one job, so `n` is the round as well as the index of its job.
    for (std::size_t n = 0; n < 2; ++n) {
        // The same tier and format again overwrites the file: the list does not grow.
        proxies().generateProxy(alpha.id, list().fileFor(alpha.id), QStringLiteral("draft"), Format::VideoLow);
        fake.finish(n, made);
        ASSERT_TRUE(waitFor([&] { return !proxies().progress(alpha.id); }));
        EXPECT_EQ(proxies().fileURLs(alpha.id), QStringList{made});
        EXPECT_EQ(proxies().successFile(alpha.id), made);
    }
    EXPECT_EQ(sounds, (QStringList{QStringLiteral("Glass"), QStringLiteral("Glass")}));

    // Emptied so that the check after the cancel sees only what the cancel caused.
    sounds.clear();
    proxies().generateProxy(alpha.id, list().fileFor(alpha.id), QStringLiteral("standard"), Format::VideoDefault);
    // Progress and process are gone as soon as this returns, although the job's future is still
    // open.
    proxies().cancelProxy(alpha.id);
    EXPECT_FALSE(proxies().progress(alpha.id));
    EXPECT_FALSE(proxies().hasProcess(alpha.id));
    // The log may already hold such events, so the ids are taken before the job ends and a change
    // in the set marks the new one.
    const QSet<QString> cancelledBefore = loggedEventIds(QStringLiteral("proxy generation cancelled"));
    // The loop above used jobs 0 and 1, so the cancelled one is 2.
    fake.finish(2, std::nullopt);
    // The job's end is handled once it is logged as cancelled.
    ASSERT_TRUE(waitFor([&] { return loggedEventIds(QStringLiteral("proxy generation cancelled")) != cancelledBefore; }));
    EXPECT_FALSE(proxies().failed(alpha.id));
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(proxies().fileURLs(alpha.id), QStringList{made});

    // A job outlives the list it was started from: its end is still heard.
    auto gone = std::make_unique<HistoryProxies>(DiagnosticsManager::shared());
    gone->setGeneratorForTesting(fake.generator());
    gone->generateProxy(alpha.id, list().fileFor(alpha.id), QStringLiteral("draft"), Format::VideoLow);
    // Destroys the owner while job 3 is open. With its lists gone, the sound is what remains to
    // show that the end was handled.
    gone.reset();
    fake.finish(3, made);
    ASSERT_TRUE(waitFor([&] { return sounds == QStringList{QStringLiteral("Glass")}; }));
}

// --- Badges ----------------------------------------------------------------------------------------

TEST_F(HistoryProxyBatchTest, TheProgressBarShowsFromJustAboveOnePerCent)
{
    // The width is the fraction of 200, so 0.0101 gives 2.02. Up to and including 0.01 there is no
    // bar, and above 1.0 the width stays at 200.
    const struct
    {
        double progress;
        std::optional<qreal> width;
    } cases[] = {{0.0, std::nullopt}, {0.01, std::nullopt}, {0.0101, 2.02}, {0.02, 4.0}, {0.5, 100.0},
                 {1.0, 200.0}, {1.5, 200.0}};
    for (const auto &c : cases) {
        const auto width = ProxyBadgePaint::barWidth(c.progress, 200.0);
        ASSERT_EQ(width.has_value(), c.width.has_value()) << c.progress;
        if (width) {
            EXPECT_NEAR(*width, *c.width, 1e-9) << c.progress;
        }
    }
    // The shimmer band enters from just before the leading edge and leaves just past the other.
    EXPECT_DOUBLE_EQ(ProxyBadgePaint::shimmerLeft(0.0, 200.0), -90.0);
    EXPECT_DOUBLE_EQ(ProxyBadgePaint::shimmerLeft(1.0, 200.0), 200.0);

    // A first report above 1 % replaces the shimmer at once; later ones glide.
    ProxyRowMotion motion;
    const QUuid id = QUuid::createUuid();
    // The order of these calls matters, because the motion remembers what it last showed for the
    // id: 0.0, then 0.3 taken as it is, then 0.8, which starts the glide.
    EXPECT_EQ(motion.shownProgress(id, 0.0), 0.0);
    EXPECT_EQ(motion.shownProgress(id, 0.3), 0.3);
    const double gliding = motion.shownProgress(id, 0.8);
    // A range, because the value depends on the time passed; right after the start it may still be
    // 0.3.
    EXPECT_GE(gliding, 0.3);
    EXPECT_LT(gliding, 0.8);
    // Each poll asks again with the same target until the glide lands on exactly 0.8.
    ASSERT_TRUE(waitFor([&] { return motion.shownProgress(id, 0.8) == 0.8; }));
}

TEST_F(HistoryProxyBatchTest, BadgeMenuFollowsTheSettingAndTheDragCarriesTheProxy)
{
    writeThree();
    const HistoryEntry alpha = entryNamed(QStringLiteral("alpha.mp4"));
    const QString video = writeFile(m_library->folder() + QStringLiteral("/_proxies/alpha_proxy_draft.mp4"), "v");
    const QString audio = writeFile(m_library->folder() + QStringLiteral("/_proxies/alpha_proxy_high.flac"), "a");
    tab().refreshProxyFileURLs();
    ASSERT_TRUE(waitFor([&] { return proxies().badges(alpha.id).size() == 2; }));
    HistoryRowList *rows = view().rows();
    // The list has its own order, so the row is looked up; the loop relies on alpha being listed.
    int row = 0;
    while (list().entryAt(row).id != alpha.id)
        ++row;

    // Builds a new menu on each call, so that a changed setting shows. Without a parent the menu
    // belongs to the unique_ptr.
    const auto titles = [&](const QString &file) {
        std::unique_ptr<QMenu> menu(rows->buildBadgeMenu(row, file, nullptr));
        QStringList seen;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                seen.append(action->text());
        }
        return seen;
    };
    settings().setShowCleanExportInMenu(false);
    EXPECT_EQ(titles(video), (QStringList{QStringLiteral("Show in Folder"), QStringLiteral("Delete Proxy")}));
    settings().setShowCleanExportInMenu(true);
    EXPECT_EQ(titles(video), (QStringList{QStringLiteral("Show in Folder"), QStringLiteral("Export Clean Copy\u2026"),
                                          QStringLiteral("Delete Proxy")}));

    // Each badge offers its own proxy for dragging, as one local file URL; the tip names it.
    const QModelIndex index = list().index(row);
    // visualRect is in viewport coordinates, so the badge rectangles derived from it can be used
    // directly as pointer positions.
    const QList<QRect> badges = rows->delegate()->geometry(rows->visualRect(index), index).badges;
    ASSERT_EQ(badges.size(), 2);
    EXPECT_EQ(rows->badgeFileAt(badges.at(0).center()), video);
    EXPECT_EQ(rows->badgeFileAt(badges.at(1).center()), audio);
    // The film icon lies outside the badges, so no file is found there.
    EXPECT_FALSE(rows->badgeFileAt(HistoryRowDelegate::iconRect(rows->visualRect(index)).center()));
    std::unique_ptr<QMimeData> drag(FilmIconDragView::fileDragData(*rows->badgeFileAt(badges.at(1).center())));
    EXPECT_EQ(drag->urls(), QList<QUrl>{QUrl::fromLocalFile(audio)});
    EXPECT_EQ(HistoryRowDelegate::badgeTip(), QStringLiteral("has proxy"));
}

} // namespace
