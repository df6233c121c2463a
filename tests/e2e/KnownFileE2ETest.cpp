// The adoption sheet's opening checks with the real media processor, through the sheet's model:
// clips made with lavfi carry a provenance tag, a plain address or a camera's handler name, and
// the sheet recognises a logged file, waits for a file that is still arriving, and opens a camera
// clip on Original with its date.
#include "WaitFor.h"
#include "MediaToolTest.h"

#include "core/base/Defaults.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/adoption/ExternalFileAdoptionSteps.h"

#include <QTimer>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

using State = ExternalFileAdoptionPresenter::State;

const QString kWatch = QStringLiteral("https://www.youtube.com/watch?v=Ab3dE6gH9jK");
const QString kReliableName = QStringLiteral("storm [q1w2e3r4].mp4");

} // namespace

class KnownFileE2ETest : public MediaToolTest
{
protected:
    void SetUp() override
    {
        MediaToolTest::SetUp();
        if (IsSkipped())
            return;
        // The id's row, and a row that names the reliable file name with another title: the log
        // check would apply it if it ran after a tag was found.
        const auto row = [](const QString &title, const QString &url, const QString &id, const QString &filename) {
            return CSVLogger::formatRow({.downloadDate = QStringLiteral("2024-05-01 10:00"),
                                         .row = {QStringLiteral("newsdesk"), QStringLiteral("News Desk"), title, url,
                                                 QStringLiteral("2024-02-03"), id, filename, QString(), QString()}});
        };
        QDir().mkpath(homePath(QStringLiteral("in")));
        writeLog({row(QStringLiteral("Storm surge"), kWatch, QStringLiteral("Ab3dE6gH9jK"), QStringLiteral("storm.mp4")),
                  row(QStringLiteral("Other title"), QStringLiteral("https://other.example/1"), QStringLiteral("other1"),
                      kReliableName)});
    }

    void TearDown() override
    {
        BinaryManager::setSystemRoot({});
        MediaToolTest::TearDown();
    }

    void writeLog(const QStringList &rows) const
    {
        const QString path = library().log().csvPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((QStringList{QString(CSVLogger::header)} + rows).join(u'\n').toUtf8() + '\n');
    }

    // A half-second clip with the metadata options `metadata`.
    QString clip(const QString &relative, const QStringList &metadata)
    {
        return generate(homePath(relative), lavfi(QStringLiteral("testsrc=size=64x48:rate=10"))
                                                + QStringList{QStringLiteral("-t"), QStringLiteral("0.5"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")} + metadata);
    }

    static QStringList goProMetadata()
    {
        return {QStringLiteral("-metadata:s:v"), QStringLiteral("handler_name=GoPro AVC"), QStringLiteral("-metadata"), QStringLiteral("creation_time=2024-01-15T10:23:45Z")};
    }

    std::unique_ptr<ExternalFileAdoptionPresenter> sheet(const QString &filename, ExternalFileAdoptionSteps::Options options = {})
    {
        if (options.fetchTimeLimit.count() == 0)
            options = ExternalFileAdoptionSteps::defaultOptions();
        auto model = std::make_unique<ExternalFileAdoptionPresenter>(filename, homePath(QStringLiteral("in/") + filename), QString(),
                                                                 [] {}, library(), settings());
        model->setHooks(ExternalFileAdoptionSteps::hooks(options));
        return model;
    }

    // The probe's findings land after both checks have ended.
    static bool waitForProbe(const ExternalFileAdoptionPresenter &model)
    {
        return QTest::qWaitFor([&] { return !model.state().probedEncoder.isEmpty(); }, 60000);
    }
};

TEST_F(KnownFileE2ETest, TaggedLoggedClipIsKnownAndKeepsItsCategory)
{
    clip(QStringLiteral("in/") + kReliableName, QStringList{QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + kWatch} + goProMetadata());
    const auto model = sheet(kReliableName);
    model->appeared();
    EXPECT_TRUE(model->state().isCheckingTag);
    ASSERT_TRUE(waitForProbe(*model));
    const State &s = model->state();
    EXPECT_FALSE(s.isCheckingTag);
    // "v=" comes back from the processor's escaped listing as written.
    EXPECT_EQ(s.sourceURL, kWatch);
    EXPECT_TRUE(s.alreadyTagged);
    EXPECT_EQ(s.fetchedTitle, QStringLiteral("Storm surge"));
    EXPECT_EQ(s.fetchedVideoId, QStringLiteral("Ab3dE6gH9jK"));
    // Not "already imported: Other title": the log check did not run.
    EXPECT_EQ(s.fetchSuccess, QStringLiteral("already tagged: Storm surge"));
    ASSERT_TRUE(s.fetchedMetadata);
    EXPECT_EQ(s.fetchedMetadata->videoId, QStringLiteral("Ab3dE6gH9jK"));
    EXPECT_EQ(s.fetchedMetadata->channel, QStringLiteral("News Desk"));
    EXPECT_EQ(s.fetchedMetadata->webpageURL, kWatch);
    EXPECT_TRUE(s.suggestedRename.contains(QStringLiteral("[Ab3dE6gH9jK]"))) << s.suggestedRename.toStdString();
    // The probe's fields, but no category for a known file.
    EXPECT_EQ(s.probedHandlerName, QStringLiteral("GoPro AVC"));
    EXPECT_EQ(s.probedDate, QStringLiteral("2024-01-15"));
    EXPECT_EQ(s.draft.category, SourceCategory::FilmTV);
    EXPECT_FALSE(s.categoryAutoDetected);
    EXPECT_EQ(s.draft.year, QString());
}

TEST_F(KnownFileE2ETest, AddressUnderAPlainKeyIsAnEmbeddedSource)
{
    clip(QStringLiteral("in/plain.mp4"), {QStringLiteral("-metadata"), QStringLiteral("comment=") + kWatch});
    const auto model = sheet(QStringLiteral("plain.mp4"));
    model->appeared();
    ASSERT_TRUE(waitForProbe(*model));
    EXPECT_EQ(model->state().fetchSuccess, QStringLiteral("embedded source found: Storm surge"));
    EXPECT_EQ(model->state().sourceURL, kWatch);
}

TEST_F(KnownFileE2ETest, FileArrivingBeforeTheThirdLookIsReadOneAfterItIsNot)
{
    clip(QStringLiteral("staging/early.mp4"), {QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + kWatch});
    clip(QStringLiteral("staging/late.mp4"), {QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + kWatch});
    ExternalFileAdoptionSteps::Options options = ExternalFileAdoptionSteps::defaultOptions();
    options.fileWaitInterval = 300ms;

    // Looks at 0, 300 and 600 ms; the file is there from 450 ms.
    const auto early = sheet(QStringLiteral("early.mp4"), options);
    QTimer::singleShot(450ms, [this] { QFile::rename(homePath(QStringLiteral("staging/early.mp4")), homePath(QStringLiteral("in/early.mp4"))); });
    early->appeared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !early->state().isCheckingTag; }, 60000));
    EXPECT_EQ(early->state().fetchSuccess, QStringLiteral("already tagged: Storm surge"));

    // The third look has failed before the file arrives.
    const auto late = sheet(QStringLiteral("late.mp4"), options);
    late->appeared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !late->state().isCheckingTag; }, 60000));
    ASSERT_TRUE(QFile::rename(homePath(QStringLiteral("staging/late.mp4")), homePath(QStringLiteral("in/late.mp4"))));
    // A fourth look would come within one interval, and a read it started would end on the pool.
    ASSERT_TRUE(waitOutTimer(300));
    drainSharedPool();
    EXPECT_FALSE(late->state().alreadyTagged);
    EXPECT_EQ(late->state().fetchSuccess, QString());
    EXPECT_EQ(late->state().sourceURL, QString());
}

TEST_F(KnownFileE2ETest, CameraClipOpensOnOriginalWithItsDateAndTheUsersChoiceStands)
{
    clip(QStringLiteral("in/surf session.mp4"), goProMetadata());
    const auto camera = sheet(QStringLiteral("surf session.mp4"));
    camera->appeared();
    ASSERT_TRUE(waitForProbe(*camera));
    EXPECT_EQ(camera->state().draft.category, SourceCategory::OriginalFootage);
    EXPECT_EQ(camera->state().draft.year, QStringLiteral("2024-01-15"));
    EXPECT_TRUE(camera->state().showOriginalSource);
    EXPECT_TRUE(camera->state().categoryAutoDetected);
    EXPECT_FALSE(camera->state().alreadyTagged);

    // The user picks Game and types a platform before the probe ends: both stand.
    const auto chosen = sheet(QStringLiteral("surf session.mp4"));
    chosen->appeared();
    chosen->update([](State &s) {
        s.draft.category = SourceCategory::Game;
        s.draft.platform = QStringLiteral("PC");
    });
    ASSERT_TRUE(waitForProbe(*chosen));
    EXPECT_EQ(chosen->state().draft.category, SourceCategory::Game);
    EXPECT_EQ(chosen->state().draft.platform, QStringLiteral("PC"));
    EXPECT_EQ(chosen->state().draft.year, QString());
    EXPECT_FALSE(chosen->state().categoryAutoDetected);
    EXPECT_EQ(chosen->state().probedDate, QStringLiteral("2024-01-15"));
}

TEST_F(KnownFileE2ETest, ProcessorThatNeverEndsIsStoppedAtItsLimit)
{
    // A stand-in at the system's place: it answers the tag read at once and hangs on the probe.
    const QString sysroot = homePath(QStringLiteral("sysroot"));
    const QString fake = sysroot + QStringLiteral("/usr/bin/ffmpeg");
    QDir().mkpath(QFileInfo(fake).absolutePath());
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ncase \"$*\" in *ffmetadata*) exit 0;; esac\necho $$ > \""
                   + QFile::encodeName(homePath(QStringLiteral("probe.pid"))) + "\"\necho '    creation_time : 2024-01-15' >&2\nexec sleep 600\n");
    }
    QFile::setPermissions(fake, QFile::permissions(fake) | QFileDevice::ExeOwner);
    clip(QStringLiteral("in/hang.mp4"), {});
    BinaryManager::setSystemRoot(sysroot);

    ExternalFileAdoptionSteps::Options options = ExternalFileAdoptionSteps::defaultOptions();
    options.probeTimeLimit = 500ms;
    const auto model = sheet(QStringLiteral("hang.mp4"), options);
    model->appeared();
    ASSERT_TRUE(waitFor([&] { return !readFile(homePath(QStringLiteral("probe.pid"))).trimmed().isEmpty(); }));
    const pid_t pid = QString::fromUtf8(readFile(homePath(QStringLiteral("probe.pid")))).trimmed().toInt();
    ASSERT_GT(pid, 0);
    // Ended by its limit: on its own it would sleep far longer than the wait's limit.
    EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0; }));
    ASSERT_TRUE(waitFor([&] { return !model->state().isCheckingTag; }));
    drainSharedPool(); // the probe's answer has been handed over

    // The sheet went on: checks ended, nothing read from the cut report, and it still saves.
    EXPECT_FALSE(model->state().isCheckingTag);
    EXPECT_EQ(model->state().probedDate, QString());
    EXPECT_EQ(model->state().draft.category, SourceCategory::FilmTV);
    model->update([](State &s) { s.draft.title = QStringLiteral("Hang"); });
    EXPECT_TRUE(model->canSave());
}

TEST_F(KnownFileE2ETest, SheetClosedDuringTheChecksGetsNothingAfterwards)
{
    clip(QStringLiteral("in/") + kReliableName, QStringList{QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + kWatch} + goProMetadata());
    auto model = sheet(kReliableName);
    model->appeared();
    model.reset();
    // The tag read, the log scan and the probe end with nobody to tell.
    drainSharedPool();
    SUCCEED();
}
