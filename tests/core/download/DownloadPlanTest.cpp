/*
 * Checks how a probed video becomes a command line for the download engine. The helpers at the top
 * build a probe result, a request and the arguments that all plans here share, and the tests
 * compare whole argument lists against them. Further tests cover file names that must fit the file
 * system, and prepare, which may first ask a resolver for a stream address and then makes the plan
 * from the answer. Those last tests use a resolver that records its calls, and read the logged
 * events and the cancel flag of the step fixture.
 */
#include "StepFixture.h"

#include "core/download/DownloadPlan.h"
#include "core/download/OutputFileSearch.h"

#include <QPromise>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const QString queued = QStringLiteral("https://video.example.org/watch/abc123");

// A probe result with fixed names, by default a video. The audio flag is worked out from codec and
// extension by the probe's own rule, not set by hand, so a case such as "none" with "m4a" takes
// the same path as a real probe.
MetadataProbe::ProbedMedia media(const QString &vcodec = QStringLiteral("vp9"),
                                 const QString &extension = QStringLiteral("webm"))
{
    MetadataProbe::ProbedMedia media;
    media.metadata.videoId = QStringLiteral("abc123");
    media.metadata.title = QStringLiteral("A title");
    media.metadata.uploadDate = QStringLiteral("2024-03-01");
    media.metadata.vcodec = vcodec;
    media.names.handle = QStringLiteral("maker");
    media.audioWithoutVideo = MetadataProbe::isAudioWithoutVideo(vcodec, extension);
    return media;
}

DownloadPlan::Request request(QualityChoice quality,
                              std::optional<AudioFormat> audioFormat = std::nullopt,
                              const MetadataProbe::ProbedMedia &probed = media())
{
    return {queued, quality, audioFormat, probed, QStringLiteral("/lib/Corvantis"),
            QStringLiteral("/usr/bin/ffmpeg")};
}

// The 13 arguments each plan begins with. The format stands at index 10 and the output template at
// index 12, and tests below count on both positions, so an argument added here shifts them. The
// engine gets the folder of ffmpeg rather than its path, and fills in %(ext)s itself.
QStringList leading(const QString &format)
{
    return {QStringLiteral("--ignore-config"), QStringLiteral("--ffmpeg-location"), QStringLiteral("/usr/bin"), QStringLiteral("--no-playlist"), QStringLiteral("--no-mtime"),
            QStringLiteral("--restrict-filenames"), QStringLiteral("--add-metadata"), QStringLiteral("--no-warnings"), QStringLiteral("--newline"), QStringLiteral("-f"), DownloadPlan::webOnly(format),
            QStringLiteral("-o"), QStringLiteral("/lib/Corvantis/maker - A title [abc123] (2024-03-01).%(ext)s")};
}

// The picture is copied as it is and only the sound is encoded anew, to stereo AAC. The "Merger:"
// prefix confines these ffmpeg arguments to the merging step.
const QStringList merge{QStringLiteral("--merge-output-format"), QStringLiteral("mp4"), QStringLiteral("--postprocessor-args"),
                        QStringLiteral("Merger:-c:v copy -c:a aac -b:a 192k -ac 2 -ar 48000")};

} // namespace

TEST(DownloadPlanArguments, EveryFormatTheEngineMayChooseHasAWebAddress)
{
    // The filter goes on each single format, not once per alternative: both sides of a "+" and
    // each choice after a "/" need it, or the part without it could still be fetched from another
    // kind of address. The longer example therefore carries it five times.
    const QString web = QStringLiteral("[url~='(?i)^https?://']");
    EXPECT_EQ(DownloadPlan::webOnly(QStringLiteral("best")), QStringLiteral("best") + web);
    EXPECT_EQ(DownloadPlan::webOnly(QStringLiteral("bestvideo[vcodec^=avc1]+bestaudio/bestvideo+bestaudio/best")),
              QStringLiteral("bestvideo[vcodec^=avc1]") + web + QStringLiteral("+bestaudio") + web + QStringLiteral("/bestvideo") + web + QStringLiteral("+bestaudio") + web
                  + QStringLiteral("/best") + web);
}

TEST(DownloadPlanArguments, EachQualityHasItsFormatAndArguments)
{
    // A "/" separates choices tried in order: AVC video with sound, then any video with sound,
    // then one file that holds both.
    const QString avc =
        QStringLiteral("bestvideo[vcodec^=avc1]+bestaudio/bestvideo+bestaudio/best");
    const QString mp3First = QStringLiteral("bestaudio[ext=mp3]/bestaudio/best");
    // The "--" ends the options, so whatever follows is taken as an address even if it starts with
    // a dash.
    const QStringList address{QStringLiteral("--"), queued};
    struct Case
    {
        const char *name;
        DownloadPlan::Request request;
        QStringList expected;
    };
    // Audio without video overrules the chosen quality: the last two rows ask for Default and
    // Highest, yet get the audio format and neither merging nor extraction. An unknown codec
    // ("NA") counts as such when the extension is mp3.
    const Case cases[] = {
        {"default", request(QualityChoice::Default), leading(avc) + merge + address},
        {"highest", request(QualityChoice::Highest),
         leading(QStringLiteral("bestvideo+bestaudio/best")) + merge + address},
        {"audio only as mp3", request(QualityChoice::AudioOnly, AudioFormat::Mp3),
         leading(mp3First)
             + QStringList{QStringLiteral("--extract-audio"), QStringLiteral("--audio-format"), QStringLiteral("mp3"), QStringLiteral("--audio-quality"), QStringLiteral("0")}
             + address},
        {"audio only, best format", request(QualityChoice::AudioOnly, AudioFormat::Best),
         leading(QStringLiteral("bestaudio/best")) + QStringList{QStringLiteral("--extract-audio")} + address},
        {"audio only, no format", request(QualityChoice::AudioOnly),
         leading(QStringLiteral("bestaudio/best")) + QStringList{QStringLiteral("--extract-audio")} + address},
        {"source without video",
         request(QualityChoice::Default, std::nullopt, media(QStringLiteral("none"), QStringLiteral("m4a"))),
         leading(mp3First) + address},
        {"unknown codec in an mp3",
         request(QualityChoice::Highest, std::nullopt, media(QStringLiteral("NA"), QStringLiteral("mp3"))),
         leading(mp3First) + address},
    };
    for (const Case &c : cases) {
        const DownloadPlan::Plan plan = DownloadPlan::make(c.request, queued);
        EXPECT_EQ(plan.arguments, c.expected) << c.name;
        // The plan keeps the format as chosen; the web filter is added only in the argument, which
        // is index 10 of the list.
        EXPECT_EQ(DownloadPlan::webOnly(plan.format), c.expected.at(10)) << c.name;
    }
}

TEST(DownloadPlanArguments, ArgumentCounts)
{
    struct Case
    {
        DownloadPlan::Request request;
        qsizetype count;
    };
    // Sums of the parts: 13 leading arguments and 2 for the address, plus 5 for mp3 (20), 1 for
    // extraction alone (16), 4 for merging (19) or none (15).
    const Case cases[] = {
        {request(QualityChoice::AudioOnly, AudioFormat::Mp3), 20},
        {request(QualityChoice::AudioOnly, AudioFormat::Best), 16},
        {request(QualityChoice::Default), 19},
        {request(QualityChoice::Default, std::nullopt, media(QStringLiteral("none"), QStringLiteral("m4a"))), 15},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DownloadPlan::make(c.request, queued).arguments.size(), c.count);
}

TEST(DownloadPlanArguments, AResolvedStreamIsDownloadedAsVideo)
{
    const QString stream = QStringLiteral("https://stream.example.net/v/1.m3u8?token=x");
    // The address differs from the queued one, so the probe's finding of audio alone, which was
    // made for the queued page, no longer counts.
    const DownloadPlan::Plan plan = DownloadPlan::make(
        request(QualityChoice::Default, std::nullopt, media(QStringLiteral("none"), QStringLiteral("m4a"))), stream);
    EXPECT_EQ(plan.format, QStringLiteral("best"));
    EXPECT_FALSE(plan.audioWithoutVideo);
    // Skips the 13 leading arguments; what remains must be the merge options and the stream's
    // address.
    EXPECT_EQ(plan.arguments.mid(13), merge + QStringList({QStringLiteral("--"), stream}));
}

TEST(DownloadPlanNames, NameFolderAndTemplate)
{
    MetadataProbe::ProbedMedia probed = media();
    probed.metadata.title = QStringLiteral("What? 100% true");
    probed.metadata.videoId = QStringLiteral("a/b:c?d%e");
    probed.names.handle = QStringLiteral("fallback%id");
    const QString name = DownloadPlan::plannedFilename(probed);
    // In the id a slash and a colon become dashes while the question mark and the percent sign go:
    // "a/b:c?d%e" turns into "a-b-cde". Title and handle lose the same two signs.
    EXPECT_EQ(name, QStringLiteral("fallbackid - What 100 true [a-b-cde] (2024-03-01).mp4"));
    EXPECT_EQ(DownloadPlan::outputBase(name),
              QStringLiteral("fallbackid - What 100 true [a-b-cde] (2024-03-01)"));

    // The engine reads the template as a format string, so a percent sign in the folder is doubled
    // to stand for itself. It cannot simply be dropped as in the name, because the folder would
    // then be another one.
    EXPECT_EQ(
        DownloadPlan::outputTemplate(QStringLiteral("/home/u/100% clips"), QStringLiteral("x")),
        QStringLiteral("/home/u/100%% clips/x.%(ext)s"));
    EXPECT_EQ(DownloadPlan::outputTemplate(QStringLiteral("/lib/"), QStringLiteral("x")),
              QStringLiteral("/lib/x.%(ext)s"));
    EXPECT_EQ(
        DownloadPlan::ffmpegLocation(QStringLiteral("/home/u/.local/share/Corvantis/bin/ffmpeg")),
        QStringLiteral("/home/u/.local/share/Corvantis/bin"));

    EXPECT_EQ(DownloadPlan::downloadHost(QStringLiteral("https://Stream.Example.NET/x")),
              QStringLiteral("stream.example.net"));
    // An address that cannot be parsed and one without a host share a fixed text, so the host
    // field is not left empty.
    EXPECT_EQ(DownloadPlan::downloadHost(QStringLiteral("http://exa mple.com/")),
              QStringLiteral("(invalid url)"));
    EXPECT_EQ(DownloadPlan::downloadHost(QStringLiteral("not an address")),
              QStringLiteral("(invalid url)"));
}

// Names the file system would refuse: control characters from the page, and texts whose UTF-8 is
// longer than a file name may be. Each name is also made on disk with the work files beside it.
TEST(DownloadPlanNames, ControlCharactersGoAndLongNamesAreCutToFit)
{
    // One visible letter, but 6,001 bytes: each of the 3,000 marks takes two bytes in UTF-8. A cut
    // that only counted visible characters would leave it whole.
    const QString marks = QStringLiteral("e") + QString(3000, QChar(0x0301));
    QString faces;
    // Each face is two QChars and four bytes in UTF-8, so the 300 make 1,200 bytes, and a cut at
    // an odd QChar would split one.
    for (int i = 0; i < 300; ++i)
        faces += QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString longId(300, QLatin1Char('x'));
    struct Case
    {
        const char *name;
        std::function<void(MetadataProbe::ProbedMedia &)> edit;
        QString start; // of the name
        // Left empty where the start is already the complete name; the start is then checked as
        // the end too.
        QString end;
    };
    const Case cases[] = {
        {"control characters",
         [](MetadataProbe::ProbedMedia &m) {
             m.names.handle = QStringLiteral("ma") + QChar(0) + QStringLiteral("ker") + QChar(7)
                 + QChar(0x9f);
             m.metadata.uploadDate = QStringLiteral("2024-03-01") + QChar(0) + QChar(0x1b);
             // Besides the control characters, the id holds half of a surrogate pair, which has no
             // UTF-8 form and must go as well.
             m.metadata.videoId = QStringLiteral("ab") + QChar(0x1f) + QStringLiteral("c") + QChar(0x7f)
                 + QChar(0xd800);
         },
         QStringLiteral("maker - A title [abc] (2024-03-01).mp4"), QString()},
        {"one letter under 3,000 marks",
         [&](MetadataProbe::ProbedMedia &m) { m.metadata.title = marks; },
         QStringLiteral("maker - e\u0301"), QStringLiteral(" [abc123] (2024-03-01).mp4")},
        {"a long handle of faces", [&](MetadataProbe::ProbedMedia &m) { m.names.handle = faces; },
         faces.left(20), QStringLiteral(" [abc123] (2024-03-01).mp4")},
        {"a long id",
         [&](MetadataProbe::ProbedMedia &m) {
             // Handle and id are both too long here. The id is cut to its own limit and keeps its
             // brackets, and at least one whole face of the handle must survive in front of it.
             m.names.handle = faces;
             m.metadata.videoId = longId;
         },
         faces.left(2),
         QStringLiteral(" [") + longId.left(DownloadPlan::maxIdBytes) + QStringLiteral("] (2024-03-01).mp4")},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases) {
        MetadataProbe::ProbedMedia probed = media();
        c.edit(probed);
        const QString name = DownloadPlan::plannedFilename(probed);
        EXPECT_TRUE(name.startsWith(c.start)) << c.name << ": " << name.toStdString();
        EXPECT_TRUE(name.endsWith(c.end.isEmpty() ? c.start : c.end)) << c.name << ": " << name.toStdString();
        EXPECT_LE(name.toUtf8().size(), DownloadPlan::maxFilenameBytes) << c.name;
        // No character is split: the name reads back from its bytes unchanged.
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name) << c.name;
        // The lone surrogate from the first case is not in this category; the comparison above
        // catches it, since it would read back as a replacement character.
        EXPECT_FALSE(std::any_of(name.cbegin(), name.cend(),
                                 [](QChar ch) { return ch.category() == QChar::Other_Control; }))
            << c.name;
        // A finished file is looked up by the id in its name, so the search must know the
        // shortened tag as well, or a file with a long id would not be found.
        if (probed.metadata.videoId == longId) {
            EXPECT_TRUE(OutputFileSearch::idTags(longId).contains(
                QStringLiteral("[") + longId.left(DownloadPlan::maxIdBytes) + QStringLiteral("]")));
        }

        // The longest suffix adds 34 bytes. With the usual limit of 255 bytes for a file name, the
        // planned name may take no more than 221 of them for this work file to be created.
        for (const QString &suffix : {QString(), QStringLiteral(".f137-dash-1080p.webm.part-Frag123"),
                                      QStringLiteral(".crvt_tmp.mp4")}) {
            QFile file(folder.filePath(name + suffix));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << c.name << ": " << file.errorString().toStdString();
        }
    }
}

// Runs prepare with a resolver under the test's control. The logged events and the flag that marks
// the step as current come from the base fixture.
class DownloadPlanPrepareTest : public StepTest
{
protected:
    // A resolver that records its calls and answers with the given future.
    DownloadPlan::StreamResolver resolver(std::function<QFuture<std::optional<QString>>()> answer)
    {
        // The answer is captured by value, as the resolver outlives this call. The calls land in
        // m_asked, so the fixture must still exist when the resolver runs.
        return [this, answer](const QString &postURL, const QString &) {
            m_asked << postURL;
            return answer();
        };
    }

    DownloadPlan::Request substack(QualityChoice quality,
                                   const QString &extractor = QStringLiteral("Substack"))
    {
        // Mp3 is set for each quality but shows only in the audio-only case, where it puts mp3
        // first in the format.
        DownloadPlan::Request r = request(quality, AudioFormat::Mp3);
        r.media.metadata.extractor = extractor;
        return r;
    }

    QStringList m_asked;
    QObject m_context;
};

TEST_F(DownloadPlanPrepareTest, TheResolverIsAskedOnlyForTheOnePlatformsVideos)
{
    const QString stream = QStringLiteral("https://stream.example.net/v/1.m3u8");
    const auto answers = [&] { return QtFuture::makeReadyFuture(std::optional<QString>(stream)); };
    struct Case
    {
        const char *name;
        DownloadPlan::Request request;
        bool asked;
        QString address;
        QString format;
    };
    // The resolver is asked only if the extractor is spelled exactly "Substack" and a video is
    // wanted. In the other rows the queued address and the usual format for the quality stay.
    const Case cases[] = {
        {"substack video", substack(QualityChoice::Default), true, stream, QStringLiteral("best")},
        {"substack audio only", substack(QualityChoice::AudioOnly), false, queued,
         QStringLiteral("bestaudio[ext=mp3]/bestaudio/best")},
        {"lower-case extractor", substack(QualityChoice::Default, QStringLiteral("substack")), false, queued,
         QStringLiteral("bestvideo[vcodec^=avc1]+bestaudio/bestvideo+bestaudio/best")},
    };
    for (const Case &c : cases) {
        // The list belongs to the fixture, so calls from the case before would otherwise count
        // here.
        m_asked.clear();
        const DownloadPlan::Result result =
            settle(DownloadPlan::prepare(&m_context, c.request, context(), resolver(answers)));
        ASSERT_TRUE(result.succeeded()) << c.name;
        EXPECT_EQ(m_asked, c.asked ? QStringList{queued} : QStringList()) << c.name;
        EXPECT_EQ(result.plan.downloadAddress, c.address) << c.name;
        // The address must also reach the command itself, where it is the last argument.
        EXPECT_EQ(result.plan.arguments.last(), c.address) << c.name;
        EXPECT_EQ(result.plan.format, c.format) << c.name;
    }

    const auto logged = events();
    // One event for each of the three plans, in the order of the cases. The first is the resolved
    // one, so its host is the stream's and not that of the queued page.
    ASSERT_EQ(logged.size(), 3);
    EXPECT_EQ(logged[0].persisted.message, QStringLiteral("download command prepared"));
    EXPECT_EQ(logged[0].persisted.details.value(QStringLiteral("download_host")),
              QStringLiteral("stream.example.net"));
    EXPECT_EQ(logged[0].persisted.details.value(QStringLiteral("effective_format")), QStringLiteral("best"));
}

TEST_F(DownloadPlanPrepareTest, NoAnswerAFailureOrAnEmptyAnswerKeepTheQueuedAddress)
{
    // No value, an empty address, the queued address itself and an exception. The third shows that
    // "best" is used only for an address that differs from the queued one.
    const std::function<QFuture<std::optional<QString>>()> answers[] = {
        [] { return QtFuture::makeReadyFuture(std::optional<QString>()); },
        [] { return QtFuture::makeReadyFuture(std::optional<QString>(QString())); },
        [] { return QtFuture::makeReadyFuture(std::optional<QString>(queued)); },
        [] {
            QPromise<std::optional<QString>> promise;
            // The promise is started, failed and finished before it goes out of scope; the future
            // shares its state and keeps the exception.
            promise.start();
            promise.setException(std::make_exception_ptr(std::runtime_error("offline")));
            promise.finish();
            return promise.future();
        },
    };
    for (const auto &answer : answers) {
        const DownloadPlan::Result result = settle(DownloadPlan::prepare(
            &m_context, substack(QualityChoice::Default), context(), resolver(answer)));
        // A failing resolver does not fail the plan: the exception ends in prepare, and the
        // download goes on with the page's own address.
        ASSERT_TRUE(result.succeeded());
        EXPECT_EQ(result.plan.downloadAddress, queued);
        EXPECT_EQ(result.plan.format,
                  QStringLiteral("bestvideo[vcodec^=avc1]+bestaudio/bestvideo+bestaudio/best"));
    }
    // The resolver may be left out altogether, with the same outcome.
    const DownloadPlan::Result withoutResolver =
        settle(DownloadPlan::prepare(&m_context, substack(QualityChoice::Default), context()));
    EXPECT_EQ(withoutResolver.plan.downloadAddress, queued);
}

TEST_F(DownloadPlanPrepareTest, ACancelWhileTheResolverWorksEndsThePlan)
{
    // Stays unfinished, so prepare returns while it is still waiting; the resolver below refers to
    // this promise, which must outlive the plan.
    QPromise<std::optional<QString>> pending;
    pending.start();
    QFuture<DownloadPlan::Result> future =
        DownloadPlan::prepare(&m_context, substack(QualityChoice::Default), context(),
                              resolver([&] { return pending.future(); }));
    // The order matters: the step is outdated first and the answer comes after, so prepare must
    // check again once the resolver is done. A good address is given on purpose, so that only the
    // cancel can end the plan.
    m_current = false;
    pending.addResult(std::optional<QString>(QStringLiteral("https://stream.example.net/v")));
    pending.finish();
    const DownloadPlan::Result result = settle(future);
    EXPECT_TRUE(result.cancelled());
    // The event for a prepared command must not be logged for a plan that was dropped.
    EXPECT_TRUE(events().isEmpty());
}
