/*
 * Runs whole batch scans over files written into a temporary home and checks the items that come
 * out. A local HTTP server answers for the connectivity probe, the title look-ups and the stock
 * pages; the fixture redirects the endpoints to it before a test builds a model. A test prepares
 * files, titles and, where it needs one, a log, then starts the model and waits for its future
 * before it reads the items. Further tests change an item in the middle of a look-up, scan without
 * a log, release a model with work under way, and watch embedded addresses being read in parallel.
 */
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/adoption/BatchAdoptModel.h"
#include "core/base/Endpoints.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/tools/BinaryManager.h"

#include "AdoptionTestSupport.h"
#include "LocalHttpServer.h"
#include "TempHome.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

using Status = BatchItem::Status;

namespace {

// Rows passed to writeLog() have to follow this column order, and an empty column keeps its comma:
// a row without a video id goes from the upload date to the file name with two commas between
// them.
const char kHeader[] =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";

class BatchAdoptScanTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        // QLocale() copies the default in force at this moment, so it has to be taken before
        // setDefault() replaces it.
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_library = std::make_unique<Library>(settings());
        Endpoints::setOverride(Endpoint::Connectivity, m_server.url(QStringLiteral("/generate_204")));
        Endpoints::setOverride(Endpoint::OEmbed, m_server.url(QStringLiteral("/oembed")));
        Endpoints::setOverride(Endpoint::WatchPage, m_server.url(QStringLiteral("/watch")));
        Endpoints::setOverride(Endpoint::StockAgency, m_server.url(QStringLiteral("/stock")));
        // An empty 204 is what the scan accepts as a working connection; the offline test swaps it
        // for a 200.
        m_server.setFile(QStringLiteral("/generate_204"), {}, 204);
        m_server.setHandler(QStringLiteral("/oembed"), [this](const LocalHttpServer::Request &request) {
            // The look-up sends the video's address as a parameter, and the id is everything after
            // the first equals sign in that address's query: v=aB3dE5fG7hJ gives aB3dE5fG7hJ. A
            // second query parameter would stay attached to the id, and the title would not be
            // found.
            const QString id = QUrl(request.queryValue(QStringLiteral("url"))).query().section(u'=', 1);
            // The hook runs before the answer is built, so a change it makes to an item happens
            // while the model is still waiting for the title.
            if (m_onLookup)
                m_onLookup(id);
            if (!m_titles.contains(id))
                return LocalHttpServer::Response{404, "{}"};
            return LocalHttpServer::Response{
                200, QJsonDocument(QJsonObject{{QStringLiteral("title"), m_titles.value(id)}}).toJson()};
        });
    }

    void TearDown() override
    {
        // The overrides are static and would otherwise carry over into the next test. The library
        // was built from the base fixture's settings(), so it goes before the base fixture is torn
        // down.
        Endpoints::clearOverrides();
        m_library.reset();
        QLocale::setDefault(m_locale);
        TempHomeTest::TearDown();
    }

    // The default content is no real media, which is enough where name and extension decide. Tests
    // that need metadata let AdoptionFixtures write over the returned path.
    QString file(const QString &name, const QByteArray &contents = "x")
    {
        return writeFile(QStringLiteral("drop/") + name, contents);
    }

    void writeLog(const QByteArray &rows) { writeFile(m_library->logPath(), kHeader + rows); }

    // The scan has ended when this returns, so items can be read at once. The model works with the
    // fixture's library; held as a local of the test body, it is destroyed before TearDown()
    // resets that library.
    std::unique_ptr<BatchAdoptModel> scanned(const QStringList &files)
    {
        auto model = std::make_unique<BatchAdoptModel>(files, *m_library);
        model->setLookupPause(std::chrono::milliseconds(0));
        awaitResult(model->start(), 60000);
        return model;
    }

    // The comparison is exact, case included. The reference points into the model's items, so it
    // must not be kept beyond the model or across a change of its list.
    static const BatchItem &named(const BatchAdoptModel &model, const QString &filename)
    {
        for (const BatchItem &item : model.items()) {
            if (item.filename == filename)
                return item;
        }
        // Returning a reference needs an object that outlives the call. A miss records a failure
        // but does not stop the test, so the checks that follow run against this default item.
        static const BatchItem none;
        ADD_FAILURE() << "no item " << filename.toStdString();
        return none;
    }

    // The server records a request as method and path, so the prefix /stock/ also counts GET
    // /stock/detail/1234567.
    int requestsTo(const QString &prefix) const
    {
        int count = 0;
        for (const QString &request : m_server.requests())
            count += request.startsWith(QStringLiteral("GET ") + prefix) ? 1 : 0;
        return count;
    }

    LocalHttpServer m_server;
    QHash<QString, QString> m_titles;
    // Left empty by default; when set, it receives the id of each title look-up.
    std::function<void(const QString &)> m_onLookup;
    QLocale m_locale;
};

} // namespace

TEST_F(BatchAdoptScanTest, AWholeScanSettlesEveryKindOfFile)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable())
        GTEST_SKIP() << "needs the system media processor";
    QStringList files;
    const QString credited = file(QStringLiteral("credited.jpg"));
    AdoptionFixtures::writeJpeg(credited, "Ann Lee", "Wire Desk", "Harbour at dawn");
    const QString caption = file(QStringLiteral("caption.jpg"));
    AdoptionFixtures::writeJpeg(caption, "", "", "Harbour at dawn");
    const QString music = file(QStringLiteral("theme.mp3"));
    AdoptionFixtures::writeMp3(music, {{"TIT2", "Rise"}, {"TPE1", "Kai"}, {"TCOP", "Licensed via Artlist"}});
    const QString tagged = file(QStringLiteral("holiday.mp4"));
    AdoptionFixtures::writeClip(tagged, QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ"));
    const QString known = file(QStringLiteral("known.mkv"));
    // This address, behind its crvt-src: prefix, is also in the log row below, while known.mkv is
    // not: only the address can match.
    AdoptionFixtures::writeClip(known, QStringLiteral("crvt-src:https://example.com/known"));
    const QString stock = file(QStringLiteral("GettyImages-1234567-612x612.jpg"));
    // With all metadata empty, the agency and the number 1234567 have to come from the file name;
    // that number also forms the path of the stock page served below.
    AdoptionFixtures::writeJpeg(stock, "", "", "");
    files << credited << caption << music << tagged << known << stock
          << file(QStringLiteral("2024-03-05T101500Z_1_LWD1234ABCDEF_RTRWNEV_C_1234-STORM-HITS-THE-COAST-CLIP2.MP4"))
          << file(QStringLiteral("AP_123456_protest.mp4")) << file(QStringLiteral("POOL_summit.mov"))
          << file(QStringLiteral("Screen Recording at 10.mov"))
          << file(QStringLiteral("Cats_compilation [cC3dE5fG7h1].mp4"))
          << file(QStringLiteral("[zZ3dE5fG7h2] (2024-01-15).mp4")) << file(QStringLiteral("Logged.MP4"));
    m_titles.insert(QStringLiteral("aB3dE5fG7hJ"), QStringLiteral("Summer trip"));
    m_titles.insert(QStringLiteral("cC3dE5fG7h1"), QStringLiteral("Cats 2019"));
    m_titles.insert(QStringLiteral("zZ3dE5fG7h2"), QStringLiteral("Dogs"));
    m_server.setFile(QStringLiteral("/stock/detail/1234567"), "<title>Waves Stock Photo - Getty Images</title>");
    // One row serves two files: its address matches known.mkv and its file name matches Logged.MP4
    // in spite of the different case. The video id column is empty, so no id can match.
    writeLog("2024-01-01 10:00,a,\"A\",\"T\",\"https://example.com/known\",2024,,\"logged.mp4\",,ff\n");

    const auto model = scanned(files);
    // The tester checks the finished model for consistent rows, indexes and parents. Fatal mode
    // aborts the whole test program on a violation instead of recording a failure.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(model->isScanning());
    EXPECT_FALSE(model->isOffline());
    ASSERT_EQ(model->rowCount(), files.size());

    const BatchItem &photo = named(*model, QStringLiteral("credited.jpg"));
    EXPECT_EQ(photo.status, Status::Identified);
    EXPECT_TRUE(photo.selected);
    EXPECT_EQ(photo.displayStatus(), QStringLiteral("Ann Lee"));

    // Classification leaves such a photo pending; the scan as a whole settles it as needing an
    // address and removes the tick.
    const BatchItem &captionOnly = named(*model, QStringLiteral("caption.jpg"));
    EXPECT_EQ(captionOnly.status, Status::NeedsURL);
    EXPECT_FALSE(captionOnly.selected);
    EXPECT_EQ(captionOnly.displayStatus(), QStringLiteral("no metadata"));

    const BatchItem &song = named(*model, QStringLiteral("theme.mp3"));
    EXPECT_EQ(song.status, Status::Identified);
    EXPECT_EQ(song.musicLibrary, QStringLiteral("Artlist"));
    EXPECT_EQ(song.stockProvider, QStringLiteral("Artlist"));
    EXPECT_EQ(song.audioTitle, QStringLiteral("Rise"));
    EXPECT_EQ(song.audioArtist, QStringLiteral("Kai"));

    // Its own comment named the video: confirmed, ticked, looked up after the log was read again.
    const BatchItem &clip = named(*model, QStringLiteral("holiday.mp4"));
    EXPECT_EQ(clip.embeddedSourceURL, QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ"));
    EXPECT_EQ(clip.youtubeId, QStringLiteral("aB3dE5fG7hJ"));
    EXPECT_TRUE(clip.youtubeIdFromMetadata);
    EXPECT_EQ(clip.youtubeTitle, QStringLiteral("Summer trip"));
    EXPECT_EQ(clip.status, Status::Identified);
    EXPECT_TRUE(clip.selected);

    // The log match alone makes this clip identified, and the same match unticks it so that it is
    // not adopted twice.
    const BatchItem &knownClip = named(*model, QStringLiteral("known.mkv"));
    EXPECT_TRUE(knownClip.matchedByURL);
    EXPECT_TRUE(knownClip.alreadyLogged);
    EXPECT_FALSE(knownClip.selected);
    EXPECT_EQ(knownClip.status, Status::Identified);

    // The page title "Waves Stock Photo - Getty Images" is cut down to the part that names the
    // picture.
    const BatchItem &asset = named(*model, QStringLiteral("GettyImages-1234567-612x612.jpg"));
    EXPECT_EQ(asset.fetchedTitle, QStringLiteral("Waves"));
    EXPECT_EQ(asset.status, Status::Identified);
    EXPECT_EQ(requestsTo(QStringLiteral("/stock/")), 1);

    EXPECT_EQ(named(*model, QStringLiteral("2024-03-05T101500Z_1_LWD1234ABCDEF_RTRWNEV_C_1234-STORM-HITS-THE-COAST-CLIP2.MP4"))
                  .displayStatus(),
              QStringLiteral("Storm Hits the Coast (Clip 2)"));
    EXPECT_EQ(named(*model, QStringLiteral("AP_123456_protest.mp4")).displayStatus(), QStringLiteral("Associated Press"));
    EXPECT_EQ(named(*model, QStringLiteral("POOL_summit.mov")).displayStatus(), QStringLiteral("Pool footage"));
    // Unlike caption.jpg, a recording that needs an address keeps its tick, and it can be adopted
    // without one.
    const BatchItem &recording = named(*model, QStringLiteral("Screen Recording at 10.mov"));
    EXPECT_EQ(recording.status, Status::NeedsURL);
    EXPECT_TRUE(recording.selected);
    EXPECT_TRUE(recording.canAdopt());

    // The server has a title for both bracketed ids. "Cats 2019" shares a word with
    // Cats_compilation, and that item is identified. The other name holds only an id and a date,
    // nothing that bears out the title "Dogs", so that item still needs an address and loses its
    // tick.
    const BatchItem &cats = named(*model, QStringLiteral("Cats_compilation [cC3dE5fG7h1].mp4"));
    EXPECT_EQ(cats.status, Status::Identified);
    EXPECT_EQ(cats.youtubeTitle, QStringLiteral("Cats 2019"));
    const BatchItem &dogs = named(*model, QStringLiteral("[zZ3dE5fG7h2] (2024-01-15).mp4"));
    EXPECT_EQ(dogs.status, Status::NeedsURL);
    EXPECT_FALSE(dogs.selected);

    const BatchItem &logged = named(*model, QStringLiteral("Logged.MP4"));
    EXPECT_TRUE(logged.matchedByFilename);
    EXPECT_EQ(logged.status, Status::Identified);
    // Identified is not enough here: an item that is already logged may not be adopted.
    EXPECT_FALSE(logged.canAdopt());
}

TEST_F(BatchAdoptScanTest, AnItemAdoptedWhileItsLookUpWaitsStaysAdopted)
{
    const QString video = file(QStringLiteral("Cats_compilation [cC3dE5fG7h1].mp4"));
    m_titles.insert(QStringLiteral("cC3dE5fG7h1"), QStringLiteral("Cats 2019"));
    // The hook needs the model, which does not exist yet. The pointer is filled in before start(),
    // and no look-up can come earlier than that.
    BatchAdoptModel *current = nullptr;
    m_onLookup = [&](const QString &) {
        current->updateItem(0, [](BatchItem &item) { item.status = Status::Adopted; });
    };
    auto model = std::make_unique<BatchAdoptModel>(QStringList{video}, *m_library);
    current = model.get();
    model->setLookupPause(std::chrono::milliseconds(0));
    awaitResult(model->start(), 60000);
    // Proves that the look-up took place, so the empty title below means that its answer was
    // dropped, not that nobody asked.
    EXPECT_EQ(requestsTo(QStringLiteral("/oembed")), 1);
    const BatchItem &item = model->items().first();
    EXPECT_EQ(item.status, Status::Adopted);
    EXPECT_TRUE(item.youtubeTitle.isEmpty());

    // Matching keeps it adopted too, though the library now knows it.
    writeLog("2024-01-01 10:00,a,\"A\",\"T\",\"u\",2024,cC3dE5fG7h1,\"x.mp4\",,ff\n");
    awaitResult(model->checkCSVLog());
    EXPECT_TRUE(model->items().first().alreadyLogged);
    EXPECT_EQ(model->items().first().status, Status::Adopted);
}

TEST_F(BatchAdoptScanTest, OfflineOrWithoutALogTheScanStillRuns)
{
    // The server still answers, but with 200 instead of 204, and the scan counts that as offline.
    m_server.setFile(QStringLiteral("/generate_204"), {}, 200);
    const QString photo = file(QStringLiteral("IMG_1234.jpg"));
    AdoptionFixtures::writeJpeg(photo, "", "", "");
    // The content cannot be read as audio, yet the extension is enough for the "audio file" line.
    const QString store = file(QStringLiteral("theme.mp3"), "not audio");
    const auto model = scanned({photo, store});
    EXPECT_TRUE(model->isOffline());
    EXPECT_EQ(model->items().at(0).status, Status::NeedsURL);
    EXPECT_EQ(model->items().at(0).displayStatus(), QStringLiteral("no metadata"));
    EXPECT_FALSE(model->items().at(0).alreadyLogged);
    EXPECT_EQ(model->items().at(1).displayStatus(), QStringLiteral("audio file"));

    // No log to read: no flag changes, not even a source-store match.
    OriginalSource source;
    source.keyType = QStringLiteral("filename");
    source.title = QStringLiteral("Theme");
    // The key joins the key type and the file name with two colons: filename::theme.mp3.
    ASSERT_TRUE(m_library->originalSources().appendEvent(QStringLiteral("filename::theme.mp3"), source));
    awaitResult(model->checkCSVLog());
    EXPECT_FALSE(model->items().at(1).matchedBySidecar);
    // Writes the header alone. A log that can be read, even without a row, is what lets the
    // source-store entry count.
    writeLog("");
    awaitResult(model->checkCSVLog());
    EXPECT_TRUE(model->items().at(1).matchedBySidecar);
    EXPECT_TRUE(model->items().at(1).alreadyLogged);
}

TEST_F(BatchAdoptScanTest, AReleasedModelGoesOnceItsWorkHasEnded)
{
    // Created without an owner: releaseWhenIdle() makes the model delete itself, and the QPointer
    // turns null when that has happened. A delete here would be a second one.
    auto *model = new BatchAdoptModel({}, *m_library);
    QPointer<BatchAdoptModel> alive(model);
    // Has to be set before start(), or the probe could be answered and the work end before the
    // release is tested.
    m_server.setSilent(QStringLiteral("/generate_204"));
    QFuture<void> work = model->start();
    model->releaseWhenIdle();
    // The probe has asked, and waits for an answer that does not come.
    ASSERT_TRUE(waitFor([this] { return m_server.requests().contains(QStringLiteral("GET /generate_204")); }));
    ASSERT_TRUE(alive);
    // No answer arrives, so the probe must give up by itself before the work can end and the model
    // can go. Waiting this way keeps the event loop running, which the deletion needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kEventLimitMs));
    EXPECT_TRUE(work.isFinished());

    // A model that was never started has no work whose end could trigger the deletion, so the
    // release itself has to bring it about.
    auto *idle = new BatchAdoptModel({}, *m_library);
    QPointer<BatchAdoptModel> idleAlive(idle);
    idle->releaseWhenIdle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return idleAlive.isNull(); }, kEventLimitMs));
}

TEST_F(BatchAdoptScanTest, NoFilesNoItems)
{
    const auto model = scanned({});
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/oembed")), 0);
}

TEST_F(BatchAdoptScanTest, EmbeddedAddressesAreReadSideBySideWithTheirProgress)
{
    // On a single core the reads may run one after another, and the check for overlap would prove
    // nothing.
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "needs two cores";
    // A stand-in media processor that waits (at most 30 s: a loaded machine may start the second
    // one seconds later) until another run of it has started, and notes whether it ever saw one:
    // one run after another, the first never does. A run's mark stays when it ends, so the first
    // run, seeing the second and leaving at once, cannot leave the second waiting alone.
    const QString runs = homePath(QStringLiteral("runs"));
    QDir().mkpath(runs);
    // Each run marks itself under its process id, $$, so two runs never share a mark. The count
    // includes the run's own mark, hence the threshold of 2. The limit of 300 rounds at 0.1 s
    // gives the 30 s, and reaching it leaves an .alone mark. The last line prints the comment from
    // which the embedded address is read.
    const QString script = writeFile(
        QStringLiteral("sysroot/usr/bin/ffmpeg"),
        (QStringLiteral("#!/bin/sh\nruns='") + runs + QStringLiteral("'\ntouch \"$runs/$$.started\"\n"
         "i=0\nwhile [ $(ls \"$runs\" | grep -c started) -lt 2 ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
         "if [ $i -lt 300 ]; then touch \"$runs/$$.together\"; else touch \"$runs/$$.alone\"; fi\n"
         "echo comment=crvt-src:https://www.youtube.com/watch?v=aB3dE5fG7hJ\n"))
            .toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // The model looks for the media processor below this root, so it has to be set before start().
    // The setting is static and is cleared again before the checks.
    BinaryManager::setSystemRoot(homePath(QStringLiteral("sysroot")));
    const QStringList files{file(QStringLiteral("first.mp4")), file(QStringLiteral("second.mp4"))};

    auto model = std::make_unique<BatchAdoptModel>(files, *m_library);
    model->setLookupPause(std::chrono::milliseconds(0));
    QList<std::pair<int, int>> progress;
    // Connected before start(), since the first report, 0 of 2, comes before any file has been
    // read.
    QObject::connect(model.get(), &BatchAdoptModel::embeddedReadProgress, model.get(),
                     [&progress](int done, int total) { progress.append({done, total}); });
    // Twice the usual limit, because a script may wait up to 30 s by itself.
    awaitResult(model->start(), 120000);
    BinaryManager::setSystemRoot({});

    // Two marks mean that the processor ran once for each file and that each run saw the other.
    EXPECT_EQ(QDir(runs).entryList({QStringLiteral("*.together")}, QDir::Files).size(), 2);
    EXPECT_TRUE(QDir(runs).entryList({QStringLiteral("*.alone")}, QDir::Files).isEmpty());
    // The count goes up by one per finished file, whichever of the two ends first.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
    for (const BatchItem &item : model->items())
        EXPECT_EQ(item.embeddedSourceURL, QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJ"))
            << item.filename.toStdString();
}
