// What the single-file adoption sheet works out when it opens, through its real opening steps:
// the stored source, photo and song metadata, stock names and pages, the name's verdict with the
// look-up consent and the title look-up, and the hint area's pages, against a server on 127.0.0.1.
#include "WaitFor.h"

#include "core/base/Defaults.h"
#include "core/base/Endpoints.h"
#include "core/media/tagsmodule/Exiv2Setup.h"
#include "core/media/StockPageLookup.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "LocalHttpServer.h"
#include "TempHome.h"
#include "ui/adoption/ExternalFileAdoptionPresenter.h"
#include "ui/adoption/ExternalFileAdoptionSteps.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <exiv2/exiv2.hpp>

using namespace std::chrono_literals;

namespace {

using State = ExternalFileAdoptionPresenter::State;
using Kind = ExternalFileAdoption::FilenameAnalysis::Kind;

// A cut-down asset page with just the title, artist and caption. They end up in the draft as
// title, creator and source description.
const QByteArray gettyPage = "<script data-component='AssetDetail'>"
                             "{\"asset\": {\"title\": \"Harbour fire\", \"artist\": \"Ana\", "
                             "\"caption\": \"Smoke over the harbour\"}}</script>";

// Stands in for the default browser: records every page the sheet opens.
class OpenedPages : public QObject
{
    Q_OBJECT

public:
    // Takes over both schemes for the lifetime of the object, so a test needs only a local
    // instance.
    OpenedPages()
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // QDesktopServices keeps a plain pointer to the receiver, so it has to be withdrawn before the
    // object goes. This brings back the platform's default opening, not a handler set earlier.
    ~OpenedPages() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Kept in order of opening, since the tests read the pages by position.
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

// Runs presenters without a view against a local server. Tests get a presenter from sheet(), open
// it with appeared() or openAndAnalyse(), and compare its state with the requests the server
// received.
class OpeningAnalysisTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        qunsetenv("CORVANTIS_ENDPOINTS");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with
        // addresses of a server that is not there.
        ASSERT_TRUE(m_server.isListening());
        Endpoints::setOverride(Endpoint::OEmbed, m_server.url(QStringLiteral("/oembed")));
        // The watch and search pages are only opened or quoted as text, so made-up hosts will do.
        // The addresses the sheet itself requests lead to the local server.
        Endpoints::setOverride(Endpoint::WatchPage, QUrl(QStringLiteral("https://video.example/watch")));
        Endpoints::setOverride(Endpoint::StockAgency, m_server.url());
        // The free photo site gets its own prefix so that a request path tells the services apart:
        // "/site/photos/..." here, "/detail/..." for the agency.
        Endpoints::setOverride(Endpoint::FreePhotoSite, m_server.url(QStringLiteral("/site")));
        Endpoints::setOverride(Endpoint::SearchPage, QUrl(QStringLiteral("https://search.example/search")));
        QDir().mkpath(homePath(QStringLiteral("in")));
    }
    void TearDown() override
    {
        // The presenters were given the library and the settings, so they go before the base
        // fixture takes its parts down.
        m_models.clear();
        Endpoints::clearOverrides();
        TempHomeTest::TearDown();
    }

    QString inPath(const QString &filename) const { return homePath(QStringLiteral("in/") + filename); }

    // The sheet's model over the file, with the real opening steps; the fetch only counted.
    ExternalFileAdoptionPresenter &sheet(const QString &filename, const QString &initialURL = {})
    {
        const QString path = inPath(filename);
        // A photo or song the test has already written is kept. Any other name gets a few bytes
        // that are not media, so only the name can say something.
        if (!QFile::exists(path))
            writeFile(QStringLiteral("in/") + filename, "not media");
        auto model = std::make_unique<ExternalFileAdoptionPresenter>(filename, path, initialURL, [] {},
                                                                 library(), settings());
        // The default steps are kept, and only the interval for waiting on the file is shortened,
        // to 10 ms.
        ExternalFileAdoptionSteps::Options options = ExternalFileAdoptionSteps::defaultOptions();
        options.fileWaitInterval = 10ms;
        ExternalFileAdoptionPresenter::Hooks hooks = ExternalFileAdoptionSteps::hooks(options);
        // Replaces the one hook that would fetch details for an address. Tests read the counter to
        // see whether a fetch was asked for.
        hooks.fetchMetadata = [this](ExternalFileAdoptionPresenter &) { ++fetches; };
        model->setHooks(hooks);
        m_models.push_back(std::move(model));
        // The reference stays valid when later calls grow the vector, because the vector holds
        // pointers and the presenters themselves do not move. One test can therefore keep several
        // sheets open until TearDown.
        return *m_models.back();
    }
    // Opens the sheet and waits until the opening has given the name its verdict.
    static bool openAndAnalyse(ExternalFileAdoptionPresenter &model)
    {
        // A file that is already known gets no verdict, so this would time out and return false
        // for it. Tests of known files call appeared() themselves and wait for something else.
        model.appeared();
        return QTest::qWaitFor([&] { return model.state().filenameAnalysis.kind != Kind::Unknown; }, kEventLimitMs);
    }
    int oEmbedRequests() const
    {
        // Counts over the whole test, so callers that repeat a step take the number before and
        // compare the difference.
        return int(std::count_if(m_server.requests().cbegin(), m_server.requests().cend(),
                                 [](const QString &r) { return r.startsWith(QLatin1String("GET /oembed")); }));
    }
    void answerOEmbed(int status, const QByteArray &body)
    {
        // Status and body are captured by copy because the handler runs after this function has
        // returned.
        m_server.setHandler(QStringLiteral("/oembed"), [status, body](const LocalHttpServer::Request &) {
            return LocalHttpServer::Response{status, body};
        });
    }

    // A small JPEG carrying caption, creator, camera, exposure and place, written with exiv2.
    void writePhoto(const QString &filename, const char *caption)
    {
        const QString path = inPath(filename);
        // Exiv2 is prepared before its first use in this function.
        ImageMetadata::prepareExiv2();
        // Creates a new file at the path, so this has to run before sheet(), which then finds the
        // file and leaves it alone.
        auto image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, path.toStdString());
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Canon";
        exif["Exif.Image.Model"] = "EOS R5";
        exif["Exif.Photo.LensModel"] = "EF50mm";
        // The integer type decides the stored Exif type: a 16-bit unsigned value is written as a
        // short, the type Exif uses for this tag.
        exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(200);
        // Exif stores these as fractions: 28/10 is the f/2.8 that later appears in the notes.
        exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
        exif["Exif.Photo.DateTimeOriginal"] = "2024:03:05 10:00:00";
        Exiv2::URationalValue latitude;
        // Degrees, minutes and seconds as three fractions: 59 degrees 30 minutes is 59 + 30/60 =
        // 59.5. The longitude below is 18 degrees exactly.
        latitude.read("59/1 30/1 0/1");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
        Exiv2::URationalValue longitude;
        longitude.read("18/1 0/1 0/1");
        exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
        Exiv2::IptcData iptc;
        for (const auto &[key, text] : {std::pair<const char *, const char *>{"Iptc.Application2.Byline", "Jane Roe"},
                                        {"Iptc.Application2.Caption", caption}}) {
            // An empty caption leaves the tag out entirely instead of storing an empty one, which
            // gives tests a photo with a creator but no caption.
            if (!*text)
                continue;
            Exiv2::StringValue value(text);
            iptc.add(Exiv2::IptcKey(key), &value);
        }
        // These calls change only the image object in memory. The file gets the metadata with
        // writeMetadata.
        image->setExifData(exif);
        image->setIptcData(iptc);
        image->writeMetadata();
    }

    LocalHttpServer m_server;
    // Owns every presenter made by sheet() until TearDown, so work still running for an earlier
    // sheet does not lose its presenter halfway through a test.
    std::vector<std::unique_ptr<ExternalFileAdoptionPresenter>> m_models;
    int fetches = 0;
};

TEST_F(OpeningAnalysisTest, AStoredSourceFillsTheSheetAndEndsTheOpening)
{
    OriginalSource entry;
    entry.sourceType = SourceCategory::FilmTV;
    entry.title = QStringLiteral("Storm");
    entry.year = QStringLiteral("1999");
    entry.director = QStringLiteral("A. Lee");
    entry.obtainedURL = QStringLiteral("https://stored.example/storm");
    // The entry is stored under the id that stands in brackets in the file name below, and that is
    // how the sheet finds it.
    ASSERT_TRUE(library().originalSources().appendEvent(QStringLiteral("aB3dE5fG7hJ"), entry));
    // The look-up is fully allowed here, so the absence of requests at the end comes from the
    // stored source and not from the settings.
    settings().setAutoYouTubeLookupAsked(true);
    settings().setAutoYouTubeLookupEnabled(true);

    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("storm scene [aB3dE5fG7hJ].mp4"),
                                             QStringLiteral("https://start.example/1"));
    model.appeared();
    // At once, before any check has run: the stored address replaces the starting one.
    EXPECT_EQ(model.state().sourceURL, QStringLiteral("https://stored.example/storm"));
    // The line is put together from the stored title, year and director.
    EXPECT_EQ(model.state().alreadyTaggedTitle, QStringLiteral("Storm (1999) dir. A. Lee"));
    EXPECT_EQ(model.state().draft.director, QStringLiteral("A. Lee"));
    EXPECT_TRUE(model.state().alreadyTagged);
    // The flag covers the checks that run after the immediate fill. Looking for a missing verdict
    // before they end would prove nothing.
    ASSERT_TRUE(waitFor([&] { return !model.state().isCheckingTag; }));
    // The checks' end decides the rest; the file's probe ends too.
    drainSharedPool();
    // A known file gets no further fill, no verdict and no look-up.
    EXPECT_EQ(model.state().filenameAnalysis.kind, Kind::Unknown);
    EXPECT_EQ(oEmbedRequests(), 0);
}

TEST_F(OpeningAnalysisTest, AFileTheLogKnowsGetsNoFill)
{
    // The bracketed id makes the name reliable enough for the log to know the file by it.
    const QString name = QStringLiteral("GettyImages-123456789 [harbour01].mp4");
    library().log().log(
        {.handle = QStringLiteral("someone"),
         .displayName = QStringLiteral("Someone"),
         .title = QStringLiteral("Harbour"),
         .url = QStringLiteral("https://agency.example/1"),
         .uploadDate = QStringLiteral("20240101"),
         .videoId = QStringLiteral("harbour01"),
         .filename = name});
    // The page is available and would fill the draft if it were asked for, so an empty request
    // list shows that the sheet held back.
    m_server.setFile(QStringLiteral("/detail/123456789"), gettyPage, 200, "text/html");
    ExternalFileAdoptionPresenter &model = sheet(name);
    model.appeared();
    ASSERT_TRUE(waitFor([&] { return model.state().alreadyTagged; }));
    // The checks' end decides the rest; the file's probe ends too.
    drainSharedPool();
    // The name alone would give "Getty Images" here, so an empty provider means that even the fill
    // from the stock name was skipped.
    EXPECT_EQ(model.state().draft.provider, QString());
    EXPECT_EQ(model.state().filenameAnalysis.kind, Kind::Unknown);
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(OpeningAnalysisTest, TheAgencyPageFollowsTheRealPhotoFill)
{
    // The caption differs from every text in the page, so a value left over from the image would
    // show in the checks below.
    writePhoto(QStringLiteral("GettyImages-123456789.jpg"), "From the image");
    m_server.setFile(QStringLiteral("/detail/123456789"), gettyPage, 200, "text/html");
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("GettyImages-123456789.jpg"));
    ASSERT_TRUE(openAndAnalyse(model));
    const State &s = model.state();
    EXPECT_EQ(s.draft.category, SourceCategory::Stock);
    EXPECT_EQ(s.draft.provider, QStringLiteral("Getty Images"));
    EXPECT_EQ(s.draft.assetId, QStringLiteral("123456789"));
    // The number in the file name becomes both the asset id and the last part of the agency
    // address.
    EXPECT_EQ(s.sourceURL, m_server.address(QStringLiteral("/detail/123456789")));
    // The page replaced what the image said.
    EXPECT_EQ(s.draft.title, QStringLiteral("Harbour fire"));
    EXPECT_EQ(s.draft.creator, QStringLiteral("Ana"));
    EXPECT_EQ(s.draft.sourceDescription, QStringLiteral("Smoke over the harbour"));
    EXPECT_EQ(s.fetchSuccess, QStringLiteral("fetched from Getty Images"));
    // What only the image gives stays.
    EXPECT_EQ(s.probedCamera, QStringLiteral("Canon EOS R5"));
    // Exif writes the date as "2024:03:05 10:00:00". The sheet keeps the day with dashes and drops
    // the time.
    EXPECT_EQ(s.probedDate, QStringLiteral("2024-03-05"));
}

// The probe runs beside the checks and may end after the photo fill: finding nothing in a still
// image, it keeps what the image said instead of wiping it.
TEST_F(OpeningAnalysisTest, AProbeEndingAfterThePhotoFillKeepsItsCameraAndDate)
{
    writePhoto(QStringLiteral("IMG_0043.jpg"), "");
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("IMG_0043.jpg"));
    ASSERT_TRUE(openAndAnalyse(model));
    // Fatal, because the rest only means something once the photo fill has set the camera.
    ASSERT_EQ(model.state().probedCamera, QStringLiteral("Canon EOS R5"));
    // An empty result is applied by hand to fix an order that otherwise depends on timing: photo
    // fill first, probe second.
    model.applyProbe(FileProbe::Result{}, model.state().draft.category);
    EXPECT_EQ(model.state().probedCamera, QStringLiteral("Canon EOS R5"));
    EXPECT_EQ(model.state().probedDate, QStringLiteral("2024-03-05"));
    // A probe that does find them still has the last word.
    FileProbe::Result found;
    found.report.camera = QStringLiteral("GoPro HERO12");
    found.report.date = QStringLiteral("2024-01-15");
    // The same call with values in the report replaces both fields, so the rule is "empty keeps,
    // found overwrites".
    model.applyProbe(found, model.state().draft.category);
    EXPECT_EQ(model.state().probedCamera, QStringLiteral("GoPro HERO12"));
    EXPECT_EQ(model.state().probedDate, QStringLiteral("2024-01-15"));
}

TEST_F(OpeningAnalysisTest, TheRealPhotoOfNoAgencyIsTheUsersOwn)
{
    // Without a caption the title has to be made from the creator, giving "Photo by Jane Roe".
    writePhoto(QStringLiteral("IMG_0042.jpg"), "");
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("IMG_0042.jpg"));
    ASSERT_TRUE(openAndAnalyse(model));
    const State &s = model.state();
    // An own photo uses the Stock category as well, with the camera as the provider and the place
    // in the studio field.
    EXPECT_EQ(s.draft.category, SourceCategory::Stock);
    EXPECT_EQ(s.draft.title, QStringLiteral("Photo by Jane Roe"));
    EXPECT_EQ(s.draft.creator, QStringLiteral("Jane Roe"));
    EXPECT_EQ(s.draft.provider, QStringLiteral("Canon EOS R5"));
    // The place is written as decimal degrees: 59 degrees 30 minutes becomes 59.5, and a whole
    // number such as 18 has no decimals.
    EXPECT_EQ(s.draft.studio, QStringLiteral("59.5, 18"));
    // Only the beginning is compared, and a mismatch prints the whole text.
    EXPECT_TRUE(s.draft.notes.startsWith(QStringLiteral("Lens: EF50mm \u00B7 ISO 200 \u00B7 f/2.8 \u00B7 ")))
        << s.draft.notes.toStdString();
    EXPECT_TRUE(s.showOriginalSource && s.hasSearched);
    // The name matches no agency, so there is no page to ask for and everything above came from
    // the file.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(OpeningAnalysisTest, TheRealSongOpensOnMusicWithItsTags)
{
    // Skips only when the program is absent. Once it is there, a failed run counts as a test
    // failure and prints its error output.
    if (!QFile::exists(QStringLiteral("/usr/bin/ffmpeg")))
        GTEST_SKIP() << "the media processor makes the song";
    const QString path = inPath(QStringLiteral("harbour theme.mp3"));
    QProcess ffmpeg;
    // A one-second tone is enough, because only the three tags matter: title, artist and date.
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-metadata"), QStringLiteral("title=Harbour Theme"),
                  QStringLiteral("-metadata"), QStringLiteral("artist=The Tides"), QStringLiteral("-metadata"), QStringLiteral("date=2019"), QStringLiteral("-id3v2_version"), QStringLiteral("3"), QStringLiteral("-y"), path});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().constData();

    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("harbour theme.mp3"));
    model.appeared();
    // The section opens on Music at once; the tags follow when read.
    EXPECT_EQ(model.state().draft.category, SourceCategory::Music);
    EXPECT_TRUE(model.state().showOriginalSource);
    // Only the title is awaited, and creator and year are read right after it, so the tags have to
    // arrive together in one update.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().draft.title.isEmpty(); }, kEventLimitMs));
    EXPECT_EQ(model.state().draft.title, QStringLiteral("Harbour Theme"));
    EXPECT_EQ(model.state().draft.creator, QStringLiteral("The Tides"));
    EXPECT_EQ(model.state().draft.year, QStringLiteral("2019"));
}

TEST_F(OpeningAnalysisTest, ASheetClosedWhileThePageIsAwaitedGetsNoFillAfterwards)
{
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("GettyImages-123456789.mp4"));
    // Tells the test that the server has seen the request, the earliest point at which the sheet
    // counts as closed.
    bool answered = false;
    // The sheet closes while the request is out; the page then answers in full.
    m_server.setHandler(QStringLiteral("/detail/123456789"), [&](const LocalHttpServer::Request &) {
        // Cancelling inside the handler places the close exactly between request and answer,
        // without relying on timing.
        model.cancel();
        answered = true;
        // A complete page is sent on purpose: without the close, the title would become "Harbour
        // fire".
        return LocalHttpServer::Response{200, gettyPage, "text/html"};
    });
    model.appeared();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, kEventLimitMs));
    // The answer has reached its future, and what that hands on has been delivered.
    ASSERT_TRUE(waitFor([] { return ImageMetadata::pageRequestsInFlightForTesting() == 0; }));
    // Work handed to the pool has to finish first. Otherwise the empty fields below could just
    // mean that the fill had not come yet.
    drainSharedPool();
    // The stock-name fill came before and stays; nothing after it lands.
    EXPECT_EQ(model.state().draft.provider, QStringLiteral("Getty Images"));
    EXPECT_EQ(model.state().draft.title, QString());
    EXPECT_EQ(model.state().fetchSuccess, QString());
    EXPECT_EQ(model.state().filenameAnalysis.kind, Kind::Unknown);
}

TEST_F(OpeningAnalysisTest, AnAssetIdStaysOneEscapedSegmentOfTheAddress)
{
    // Unescaped, "a?b#c" would split into the path "a", the query "b" and the fragment "c", and
    // the address would name a different page.
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("a?b#c-unsplash.mp4"));
    // The server has no page for this path, and the opening still has to reach its verdict.
    ASSERT_TRUE(openAndAnalyse(model));
    EXPECT_EQ(model.state().draft.provider, QStringLiteral("Unsplash"));
    EXPECT_EQ(model.state().draft.assetId, QStringLiteral("a?b#c"));
    EXPECT_EQ(model.state().sourceURL, m_server.address(QStringLiteral("/site/photos/a%3Fb%23c")));
    // The page asked for is the same one segment.
    ASSERT_FALSE(m_server.received().isEmpty());
    // Checks what was actually sent. An unescaped fragment would not reach the server at all, so
    // the shown address alone would not prove the request right.
    EXPECT_EQ(m_server.received().first().path, QStringLiteral("/site/photos/a%3Fb%23c"));
}

TEST_F(OpeningAnalysisTest, TheTitleLookUpTakesOnlyAJsonObjectWithATextTitle)
{
    const struct
    {
        const char *name;
        int status;
        QByteArray body;
        // No value means that no match is expected. An empty string means a match whose title is
        // empty.
        std::optional<QString> title;
    } cases[] = {
        {"200 with a title", 200, R"({"title": "Harbour fire, live"})", QStringLiteral("Harbour fire, live")},
        {"200 with an empty title", 200, R"({"title": ""})", QString()},
        {"404", 404, R"({"title": "Not this"})", std::nullopt},
        {"401", 401, R"({"title": "Not this"})", std::nullopt},
        {"not JSON", 200, "<html>title</html>", std::nullopt},
        {"no title", 200, R"({"author_name": "someone"})", std::nullopt},
        {"a title that is no text", 200, R"({"title": 5})", std::nullopt},
    };
    for (const auto &c : cases) {
        answerOEmbed(c.status, c.body);
        ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("clip [aB3dE5fG7hJ].mp4"));
        // Called directly and without opening the sheet, so neither the consent settings nor the
        // other opening steps play a part.
        model.lookUpTitle(QStringLiteral("aB3dE5fG7hJ"));
        // The flag has to be set before the call returns. Otherwise the wait below would end at
        // once, before any answer had come.
        EXPECT_TRUE(model.state().isCheckingYouTube) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.state().isCheckingYouTube; }, kEventLimitMs)) << c.name;
        EXPECT_EQ(model.state().youtubeMatchTitle, c.title.value_or(QString())) << c.name;
        // The id is what separates an empty title from no match: the empty title leaves the id
        // set, while the 404 case leaves both empty.
        EXPECT_EQ(model.state().youtubeMatchId, c.title ? QStringLiteral("aB3dE5fG7hJ") : QString()) << c.name;
    }
    // The watch address is sent as one query value, and queryValue returns it decoded. The first
    // request is enough, since every case asks for the same id.
    const LocalHttpServer::Request request = m_server.received().first();
    EXPECT_EQ(request.queryValue(QStringLiteral("url")), QStringLiteral("https://video.example/watch?v=aB3dE5fG7hJ"));
    EXPECT_EQ(request.queryValue(QStringLiteral("format")), QStringLiteral("json"));
}

TEST_F(OpeningAnalysisTest, TheConsentDecidesWhetherTheTitleIsLookedUp)
{
    answerOEmbed(200, R"({"title": "Harbour fire, live"})");
    const QString name = QStringLiteral("harbour [aB3dE5fG7hJ].mp4");
    const struct
    {
        const char *name;
        // No value stands for a question that was never put, which is different from an earlier
        // "no".
        std::optional<bool> answered; // the earlier answer, if any
        bool asks;
        bool looksUp;
    } cases[] = {
        {"never asked: the question, no look-up", std::nullopt, true, false},
        {"yes, always: the look-up at once", true, false, true},
        {"no thanks: neither", false, false, false},
    };
    for (const auto &c : cases) {
        settings().setAutoYouTubeLookupAsked(c.answered.has_value());
        // With no earlier answer the look-up is left enabled, so the case fails if the sheet goes
        // by that setting without checking whether the user was asked.
        settings().setAutoYouTubeLookupEnabled(c.answered.value_or(true));
        // The cases share one server, so each one counts only the requests made after this point.
        const int before = oEmbedRequests();
        ExternalFileAdoptionPresenter &model = sheet(name);
        ASSERT_TRUE(openAndAnalyse(model)) << c.name;
        EXPECT_EQ(model.state().filenameAnalysis.youtubeId(), QStringLiteral("aB3dE5fG7hJ")) << c.name;
        EXPECT_EQ(model.state().showYouTubeLookupConsent, c.asks) << c.name;
        // Checking from the verdict on, unless the local answer already came.
        EXPECT_EQ(model.state().isCheckingYouTube || !model.state().youtubeMatchTitle.isEmpty(), c.looksUp) << c.name;
        // An expected look-up can be awaited by its result. One that must not happen leaves
        // nothing to wait for, so the pool is drained before counting.
        if (c.looksUp)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !model.state().youtubeMatchTitle.isEmpty(); }, kEventLimitMs)) << c.name;
        else
            drainSharedPool(); // the verdict decided it; its own work has ended
        EXPECT_EQ(oEmbedRequests() - before, c.looksUp ? 1 : 0) << c.name;
    }

    // Answering in one sheet holds for the next.
    for (const bool always : {true, false}) {
        settings().setAutoYouTubeLookupAsked(false);
        // Enabled beforehand, so a "no" has to switch the setting off for the next sheet to stay
        // quiet.
        settings().setAutoYouTubeLookupEnabled(true);
        ExternalFileAdoptionPresenter &first = sheet(name);
        ASSERT_TRUE(openAndAnalyse(first));
        ASSERT_TRUE(first.state().showYouTubeLookupConsent);
        const int before = oEmbedRequests();
        first.answerConsent(always);
        // Saying yes starts the look-up in the sheet that asked, within the same call.
        EXPECT_EQ(first.state().isCheckingYouTube, always);
        ExternalFileAdoptionPresenter &next = sheet(name);
        ASSERT_TRUE(openAndAnalyse(next));
        EXPECT_FALSE(next.state().showYouTubeLookupConsent);
        EXPECT_EQ(next.state().isCheckingYouTube || !next.state().youtubeMatchTitle.isEmpty(), always);
        // Both sheets have to finish before counting, because a request still on its way would be
        // missed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !first.state().isCheckingYouTube && !next.state().isCheckingYouTube; }, kEventLimitMs));
        // Yes gives two requests, one from the answered sheet and one from the next sheet's
        // opening. No gives none from either.
        EXPECT_EQ(oEmbedRequests() - before, always ? 2 : 0);
    }
}

TEST_F(OpeningAnalysisTest, TheHintButtonsOpenPagesAndTakeTheMatch)
{
    OpenedPages opened;
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("john smith interview.mp4"));
    // Words that a plain query encoding would let out of the one value.
    model.update([](State &s) {
        // Left as they are, "&" would start a second parameter and "+" could be read as a space.
        s.filenameAnalysis = ExternalFileAdoption::FilenameAnalysis::searchable(QStringLiteral("rock&roll a+b x=y"));
    });
    model.searchForQuery();
    EXPECT_TRUE(model.state().hasSearched);
    model.update([](State &s) {
        s.filenameAnalysis = ExternalFileAdoption::FilenameAnalysis::searchable(QStringLiteral("john smith interview"));
    });
    model.searchForQuery();
    // The small link searches the cleaned name.
    model.searchForFilenameWords();
    ASSERT_EQ(opened.urls.size(), 3);
    // Inside the value, "&" becomes %26, "+" becomes %2B, "=" becomes %3D and a space becomes %20.
    // The next check decodes it back to the original words.
    EXPECT_EQ(opened.urls.at(0).toEncoded(), QByteArray("https://search.example/search?q=rock%26roll%20a%2Bb%20x%3Dy"));
    EXPECT_EQ(opened.urls.at(0).query(QUrl::FullyDecoded), QStringLiteral("q=rock&roll a+b x=y"));
    EXPECT_EQ(opened.urls.at(1).toEncoded(), QByteArray("https://search.example/search?q=john%20smith%20interview"));
    EXPECT_EQ(opened.urls.at(2), opened.urls.at(1));

    // "preview" opens the watch page; "use this" takes it as the address and fetches.
    model.update([](State &s) {
        s.youtubeMatchTitle = QStringLiteral("John Smith interview");
        s.youtubeMatchId = QStringLiteral("aB3dE5fG7hJ");
    });
    model.previewMatch();
    ASSERT_EQ(opened.urls.size(), 4);
    EXPECT_EQ(opened.urls.at(3).toEncoded(), QByteArray("https://video.example/watch?v=aB3dE5fG7hJ"));
    // Looking at the match must not commit to it, so nothing has been fetched yet.
    EXPECT_EQ(fetches, 0);
    model.useMatch();
    EXPECT_EQ(model.state().sourceURL, QStringLiteral("https://video.example/watch?v=aB3dE5fG7hJ"));
    EXPECT_EQ(fetches, 1);
    // Taking the match sets the address and asks for the fetch without opening another page.
    EXPECT_EQ(opened.urls.size(), 4);
}

TEST_F(OpeningAnalysisTest, TheSearchHintComesHalfASecondAfterOpening)
{
    ExternalFileAdoptionPresenter &model = sheet(QStringLiteral("john smith interview.mp4"));
    model.appeared();
    // Read before the event loop runs again, so the hint must not be switched on by the opening
    // call itself. The delays keep their normal values here.
    EXPECT_FALSE(model.state().showSearchHint);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.state().showSearchHint; }, kEventLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.state().filenameAnalysis.kind != Kind::Unknown; }, kEventLimitMs));
    // Compares the whole verdict, both its kind and its words, which are the file name without the
    // extension.
    EXPECT_EQ(model.state().filenameAnalysis,
              ExternalFileAdoption::FilenameAnalysis::searchable(QStringLiteral("john smith interview")));
    // Neither the hint nor the verdict may count as a search. Only the user's own search sets this
    // flag here.
    EXPECT_FALSE(model.state().hasSearched);
}

} // namespace

#include "OpeningAnalysisTest.moc"
