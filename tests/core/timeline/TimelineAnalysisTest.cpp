/*
 * Tests the path from a timeline file to its analysis result: choosing a reader by extension or
 * content, running it, and turning the parsed files and usages into matched sources, unidentified
 * names and diagnostics events. Fake readers that only note their calls stand in where the choice
 * is under test, and the built-in readers run where real documents or FIFOs matter. The XML reader
 * is not among the replaceable ones, so timelines that go to it are really parsed in both setups.
 * The fixture gives a test a temporary home, and the list of noted calls is shared by all the fake
 * readers.
 */
#include "TempHome.h"
#include "TestPaths.h"
#include "Xmeml.h"

#include "core/base/DiagnosticsManager.h"
#include "core/media/PHashIndex.h"
#include "core/records/Library.h"
#include "core/timeline/IdentificationMethod.h"
#include "core/timeline/IdentificationServices.h"
#include "core/timeline/TimelineAnalysis.h"

#include <QDir>

#include <limits>

#include <sys/stat.h>

namespace {

using TimelineAnalysis::TimelineFormat;

class TimelineAnalysisTest : public TempHomeTest
{
protected:
    // A context whose other readers record what they were asked to read.
    AnalysisContext recordingContext()
    {
        AnalysisContext context;
        // This file is not created, so the run has no logged downloads to match against.
        context.logPath = homePath(QStringLiteral("no-log.csv"));
        // The outer call fixes which reader is named, and the lambda it returns has the signature
        // a context's reader needs. It captures the fixture, so the context must not outlive the
        // test. An entry reads like fcpxml /p/cut.fcpxml, the form the cases below expect.
        const auto recorder = [this](const char *reader) {
            return [this, reader](const QString &path, const AnalysisContext &) {
                m_calls << QStringLiteral("%1 %2").arg(QLatin1String(reader), path);
                return AnalysisOutcome{};
            };
        };
        // The order decides which format each fake serves: FCPXML first, then REAPER, then Pro
        // Tools.
        context.readers = {recorder("fcpxml"), recorder("rpp"), recorder("protools")};
        return context;
    }

    // Grows with each call in a test, so a loop over several files has to clear it between them.
    QStringList m_calls;
};

// Checks the choice twice, once as chooseReader returns it and once by which reader analyzeFile
// really calls, so the two can't drift apart.
TEST_F(TimelineAnalysisTest, ChoosesTheReaderByExtensionAndProToolsMarker)
{
    const QString bundle = homePath(QStringLiteral("Cut.FCPXMLD"));
    writeFile(QStringLiteral("Cut.FCPXMLD/Info.fcpxml"), "<fcpxml/>");
    // A bundle folder without Info.fcpxml inside falls back to the XML reader, with the folder
    // itself as the path.
    const QString emptyBundle = homePath(QStringLiteral("Empty.fcpxmld"));
    QDir().mkpath(emptyBundle);
    const QString session = writeFile(QStringLiteral("session.txt"), "SESSION NAME:\tMix\nSAMPLE RATE:\t48000\n");
    // The marker is present but sits 200 bytes in, too late to count, and the leading x rules out
    // XML as well.
    const QString lateMarker = writeFile(QStringLiteral("late.txt"), QByteArray(200, 'x') + "SESSION NAME:\tMix\n");
    // The byte E9 followed by a t is not valid UTF-8, so a strict decode would fail on this
    // session name.
    const QString notUtf8 = writeFile(QStringLiteral("latin.txt"), "SESSION NAME:\t\xe9t\xe9\n");
    // Newer exports in UTF-16, with and without a byte-order mark.
    const QString sessionText = QStringLiteral("SESSION NAME:\tMix\r\nSAMPLE RATE:\t48000\r\n");
    // utf16() yields two-byte units in the machine's own order, which agrees with the FF FE mark
    // on a little-endian machine; hence the byte count is twice the length.
    const QString utf16 = writeFile(QStringLiteral("utf16.txt"),
                                    "\xff\xfe" + QByteArray(reinterpret_cast<const char *>(sessionText.utf16()),
                                                            sessionText.size() * 2));
    QByteArray bigEndian;
    // High byte first and no mark: S becomes 00 53. The low byte is wrapped in a QByteArray so
    // that plus joins bytes instead of adding two numbers.
    for (const QChar c : sessionText)
        bigEndian += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xff));
    const QString utf16be = writeFile(QStringLiteral("utf16be.txt"), bigEndian);

    const struct
    {
        QString path;
        TimelineAnalysis::ReaderChoice choice;
        QString call;
        bool mayBeXML = true; // else no reader reads it
    } cases[] = {
        {bundle, {TimelineFormat::FCPXML, bundle + QStringLiteral("/Info.fcpxml")}, QStringLiteral("fcpxml ") + bundle + QStringLiteral("/Info.fcpxml")},
        {emptyBundle, {TimelineFormat::PremiereXML, emptyBundle}, {}},
        {session, {TimelineFormat::ProToolsText, session}, QStringLiteral("protools ") + session},
        {lateMarker, {TimelineFormat::PremiereXML, lateMarker}, {}, false},
        // Read as the session reader reads an export from an older system.
        {notUtf8, {TimelineFormat::ProToolsText, notUtf8}, QStringLiteral("protools ") + notUtf8},
        {utf16, {TimelineFormat::ProToolsText, utf16}, QStringLiteral("protools ") + utf16},
        {utf16be, {TimelineFormat::ProToolsText, utf16be}, QStringLiteral("protools ") + utf16be},
        {QStringLiteral("/p/cut.fcpxml"), {TimelineFormat::FCPXML, QStringLiteral("/p/cut.fcpxml")}, QStringLiteral("fcpxml /p/cut.fcpxml")},
        {QStringLiteral("/p/mix.RPP"), {TimelineFormat::RPP, QStringLiteral("/p/mix.RPP")}, QStringLiteral("rpp /p/mix.RPP")},
        {QStringLiteral("/p/cut.xml"), {TimelineFormat::PremiereXML, QStringLiteral("/p/cut.xml")}, {}},
        {QStringLiteral("/p/clip.mov"), {TimelineFormat::PremiereXML, QStringLiteral("/p/clip.mov")}, {}},
        {QStringLiteral("/p/timeline"), {TimelineFormat::PremiereXML, QStringLiteral("/p/timeline")}, {}},
    };
    const AnalysisContext context = recordingContext();
    for (const auto &c : cases) {
        // The paths under /p don't exist. The choice for them rests on the extension alone, the
        // fake readers open nothing, and the XML reader is expected to give a result even for a
        // missing file.
        EXPECT_EQ(TimelineAnalysis::chooseReader(c.path), c.choice) << c.path.toStdString();
        m_calls.clear();
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(c.path, context);
        if (c.call.isEmpty()) {
            EXPECT_TRUE(m_calls.isEmpty()) << c.path.toStdString();
            // The XML reader always identifies; a file that cannot be XML is not handed to it.
            EXPECT_EQ(outcome.result.has_value(), c.mayBeXML) << c.path.toStdString();
        } else {
            EXPECT_EQ(m_calls, QStringList{c.call});
        }
    }
}

// A FIFO waits for a writer for good: neither a timeline nor a media file it names is ever opened.
TEST_F(TimelineAnalysisTest, FifosAreNeverOpened)
{
    QDir().mkpath(homePath(QStringLiteral("project/media")));
    for (const char *name : {"project/cut.xml", "project/cut.fcpxml", "project/mix.rpp", "project/session.txt",
                             "project/media/clip.mp4", "project/media/pexels-jane-photo-1234567.jpg"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(homePath(QLatin1String(name))).constData(), 0600), 0) << name;
    AnalysisContext context;
    context.logPath = homePath(QStringLiteral("no-log.csv"));
    // The real readers are needed here, since the fake ones open nothing and would pass even
    // without the FIFO check.
    context.readers = TimelineAnalysis::builtInReaders();
    for (const char *name : {"project/cut.xml", "project/cut.fcpxml", "project/mix.rpp", "project/session.txt"}) {
        SCOPED_TRACE(name);
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(homePath(QLatin1String(name)), context);
        // Coming back at all is half of the test, since opening a FIFO for reading blocks until
        // something opens it for writing. The other half is an error instead of an empty success.
        EXPECT_TRUE(outcome.readError.startsWith(QStringLiteral("can't "))) << outcome.readError.toStdString();
    }

    // The services keep their own copies of the lambdas, so the list is held by a shared pointer
    // that the copies and the test all see.
    auto asked = std::make_shared<QStringList>();
    context.services.embeddedSourceURL = [asked](const QString &path) -> std::optional<QString> {
        *asked << path;
        return std::nullopt;
    };
    context.services.imageCredit = [asked](const QString &path) -> std::optional<QString> {
        *asked << path;
        return std::nullopt;
    };
    context.services.computeHashes = [asked](const QString &path) -> std::optional<PerceptualHashData> {
        *asked << path;
        return std::nullopt;
    };
    // One entry beside the current version makes this a usable, non-empty index, so a missing or
    // outdated one can't be the reason that no hashes are asked for.
    context.services.loadHashIndex = [] {
        return PHashIndex::Index{{QString(PHashIndex::versionKey), QString(PHashIndex::currentVersion)},
                                   {QStringLiteral("someLogged1"), QStringLiteral("0")}};
    };
    using namespace Xmeml;
    // The timeline itself is an ordinary file and gets parsed; only the media it names, by paths
    // relative to its folder, are FIFOs.
    const QString timeline = writeFile(
        QStringLiteral("project/named.xml"),
        document(rate(25), {clipItem(0, 10, fileDefinition(QStringLiteral("f1"), QStringLiteral("clip.mp4"), QStringLiteral("media/clip.mp4"))),
                            clipItem(10, 20, fileDefinition(QStringLiteral("f2"), QStringLiteral("pexels-jane-photo-1234567.jpg"),
                                                            QStringLiteral("media/pexels-jane-photo-1234567.jpg")))})
            .toUtf8());
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(timeline, context);
    ASSERT_TRUE(outcome.result.has_value());
    // The second file is absent because its name alone marks it as Pexels stock, which needs no
    // look inside.
    EXPECT_EQ(outcome.result->unidentifiedFiles, QStringList{QStringLiteral("clip.mp4")});
    EXPECT_TRUE(asked->isEmpty()) << asked->join(u' ').toStdString();
}

// One hand-written timeline in each program's real form, checked against a library that logged
// every source: the sources found and the frame of each one's first appearance.
TEST_F(TimelineAnalysisTest, RealFormTimelinesOfEachProgram)
{
    AnalysisContext context;
    // Four downloads, each with its video id also in brackets in the file name. The last is an
    // mp3, the only audio file, and the sha256 column is left empty.
    context.logPath = writeFile(
        QStringLiteral("library/_library/Corvantis_downloads.csv"),
        "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
        "2024-03-01 10:00,newsdesk,Newsdesk,Interview,https://www.youtube.com/watch?v=dQw4w9WgXcQ,20240301,dQw4w9WgXcQ,"
        "\"@newsdesk - Interview [dQw4w9WgXcQ].mp4\",storm,\n"
        "2024-03-01 10:05,coastcam,Coast Cam,Harbour waves,https://www.youtube.com/watch?v=abcdefghijk,20240301,"
        "abcdefghijk,\"@coastcam - Harbour waves [abcdefghijk].mp4\",storm,\n"
        "2024-03-01 10:10,skyhigh,Sky High,Drone pass,https://www.youtube.com/watch?v=zyxwvutsrqp,20240301,zyxwvutsrqp,"
        "\"@skyhigh - Drone pass [zyxwvutsrqp].mp4\",storm,\n"
        "2024-03-01 10:15,composer,Composer,Low tide,https://www.youtube.com/watch?v=Xy7_-abcdEF,20240301,Xy7_-abcdEF,"
        "\"@composer - Low tide [Xy7_-abcdEF].mp3\",storm,\n");
    context.readers = TimelineAnalysis::builtInReaders();
    context.audioFileExts = {QStringLiteral("mp3"), QStringLiteral("wav")};
    context.services = IdentificationServices::live(library());
    using Firsts = QList<std::pair<QString, qint64>>; // video id, first frame; sources, then audio sources
    // Also the starting value of the search for the smallest frame below, so a source with no
    // appearance keeps it.
    constexpr qint64 never = std::numeric_limits<qint64>::max();
    // 29.97 frames a second counted on a base of 30, with two frame numbers skipped each minute
    // except every tenth. One hour is then 108000 - 108 = 107892 frames, the first frame expected
    // of the music in storm-promo-df.txt; the interview follows 240 frames later, at 108132.
    const FrameRate df2997{30000, 1001, true};
    // A file defined but never played is listed as imported, never with an appearance.
    const struct
    {
        const char *file;
        FrameRate rate;
        Firsts firsts;
    } cases[] = {
        {"premiere-dissolves.xml", {25, 1}, {{QStringLiteral("dQw4w9WgXcQ"), 0}, {QStringLiteral("abcdefghijk"), 125}, {QStringLiteral("Xy7_-abcdEF"), 0}}},
        {"nested-clips.fcpxml", {25, 1}, {{QStringLiteral("dQw4w9WgXcQ"), 0}, {QStringLiteral("abcdefghijk"), 125}, {QStringLiteral("zyxwvutsrqp"), 500}}},
        {"storm-mix.rpp", {30, 1}, {{QStringLiteral("abcdefghijk"), 75}, {QStringLiteral("dQw4w9WgXcQ"), 300}, {QStringLiteral("Xy7_-abcdEF"), 0}}},
        // The same 29.97 drop-frame rate from each program that writes one.
        {"storm-promo-df.txt", df2997, {{QStringLiteral("Xy7_-abcdEF"), 107892}, {QStringLiteral("dQw4w9WgXcQ"), 108132}}},
        // A reversed compound shows only the drone; the music is a connected lane.
        {"storm-retimed-df.fcpxml", df2997,
         {{QStringLiteral("dQw4w9WgXcQ"), 0}, {QStringLiteral("Xy7_-abcdEF"), 0}, {QStringLiteral("zyxwvutsrqp"), 300}, {QStringLiteral("abcdefghijk"), never}}},
        // A multicam shown from its frame 600 with its drone angle switched off.
        {"storm-multicam-df.xml", df2997,
         {{QStringLiteral("dQw4w9WgXcQ"), 0}, {QStringLiteral("abcdefghijk"), 300}, {QStringLiteral("zyxwvutsrqp"), never}, {QStringLiteral("Xy7_-abcdEF"), 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const AnalysisOutcome outcome =
            TimelineAnalysis::analyzeFile(TestPaths::fixtures() + QStringLiteral("/timelines/") + QLatin1String(c.file), context);
        ASSERT_TRUE(outcome.result.has_value());
        EXPECT_TRUE(outcome.readError.isEmpty()) << outcome.readError.toStdString();
        EXPECT_EQ(outcome.result->fps, c.rate.timebase());
        EXPECT_EQ(outcome.result->rate, c.rate);
        EXPECT_TRUE(outcome.result->unidentifiedFiles.isEmpty()) << outcome.result->unidentifiedFiles.join(QStringLiteral(", ")).toStdString();
        Firsts firsts;
        // Audio sources follow the others, and the lists are compared in order, so a source in the
        // wrong place fails the case.
        for (const MatchedSource &source : outcome.result->sources + outcome.result->audioSources) {
            qint64 first = std::numeric_limits<qint64>::max();
            for (const FrameRange &range : source.timelineAppearances)
                first = std::min(first, range.first);
            firsts.append({source.videoId, first});
        }
        EXPECT_EQ(firsts, c.firsts);
    }
}

TEST_F(TimelineAnalysisTest, AFormatWithoutItsReaderEndsWithAReadError)
{
    AnalysisContext context;
    // The context has no readers, so the format is recognised but nothing can read it; the file
    // need not exist for that.
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(QStringLiteral("/p/cut.fcpxml"), context);
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.readError, QStringLiteral("can't read cut.fcpxml: fcpxml timelines can't be read yet"));
}

// A file in no format a reader knows is not read as XML, whose first byte would fail: it says
// what to export instead.
TEST_F(TimelineAnalysisTest, AFileThatIsNoTimelineSaysWhatToExportInstead)
{
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(
        writeFile(QStringLiteral("readme.txt"), "just some notes\n"), recordingContext());
    EXPECT_FALSE(outcome.result.has_value());
    EXPECT_EQ(outcome.readError,
              QStringLiteral("TXT isn't supported: export FCP XML, Premiere XML, a REAPER project or Pro Tools text"));
    EXPECT_TRUE(m_calls.isEmpty());

    // XML after a byte-order mark or in UTF-16 is still handed to the XML reader.
    const QString xml = QStringLiteral("<xmeml><sequence/></xmeml>");
    // The first has a mark, a line break and two spaces before its opening bracket; the second has
    // zero bytes between its letters. Neither may be taken for a file that is no XML.
    for (const QByteArray &bytes :
         {QByteArray("\xEF\xBB\xBF\n  ") + xml.toUtf8(),
          QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(xml.utf16()), xml.size() * 2)}) {
        const AnalysisOutcome read =
            TimelineAnalysis::analyzeFile(writeFile(QStringLiteral("cut.xml"), bytes), recordingContext());
        EXPECT_TRUE(read.result.has_value()) << read.readError.toStdString();
    }
}

TEST_F(TimelineAnalysisTest, APremiereRunListsUsedFilesAndLogsItsEvents)
{
    using namespace Xmeml;
    // The event store is shared by the whole process; without this, events of earlier tests would
    // join the list compared below.
    DiagnosticsManager::shared().clear();
    // f1 is defined once and played twice, f2 has no path, and the replacement adds f3 after the
    // track, outside any clip item. So three files are defined but only two are used.
    const QString path = writeFile(
        QStringLiteral("exports/Main Cut.v2.xml"),
        document(rate(25), {clipItem(0, 50, fileDefinition(QStringLiteral("f1"), QStringLiteral("interview.mov"), QStringLiteral("file:///media/interview.mov"))),
                            clipItem(50, 80, fileDefinition(QStringLiteral("f2"), QStringLiteral("music.wav"))), clipItem(80, 90, fileReference(QStringLiteral("f1")))})
            .replace(QStringLiteral("</track>"), QStringLiteral("</track>%1").arg(fileDefinition(QStringLiteral("f3"), QStringLiteral("unused.mov"))))
            .toUtf8());
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, recordingContext());
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_TRUE(outcome.readError.isEmpty());
    const AnalysisResult &result = *outcome.result;
    // Only the last suffix goes, so the .v2 stays in the project name.
    EXPECT_EQ(result.projectName, QStringLiteral("Main Cut.v2"));
    EXPECT_EQ(result.timelineName, QStringLiteral("Main Cut.v2.xml"));
    EXPECT_EQ(result.totalFiles, 3);
    EXPECT_EQ(result.fps, 25);
    // interview.mov appears once although it is played twice, and unused.mov not at all.
    EXPECT_EQ(result.unidentifiedFiles, (QStringList{QStringLiteral("interview.mov"), QStringLiteral("music.wav")}));

    QStringList seen;
    QMap<QString, QMap<QString, QString>> details;
    for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
        if (event.persisted.category != DiagnosticsCategory::Report)
            continue;
        seen << event.persisted.message;
        details.insert(event.persisted.message, event.persisted.details);
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("analyze xml started"), QStringLiteral("xml parsed"), QStringLiteral("process parse result started"),
                                 QStringLiteral("parse result processed"), QStringLiteral("xml analysis complete")}));
    EXPECT_EQ(details.value(QStringLiteral("analyze xml started")).value(QStringLiteral("file_type")), QStringLiteral(".xml"));
    // Clip items are counted, not files: three here against the two unmatched files further down.
    EXPECT_EQ(details.value(QStringLiteral("xml parsed")).value(QStringLiteral("clips")), QStringLiteral("3"));
    EXPECT_EQ(details.value(QStringLiteral("process parse result started")),
              (QMap<QString, QString>{{QStringLiteral("file_type"), QStringLiteral(".xml")}, {QStringLiteral("clips"), QStringLiteral("3")}, {QStringLiteral("fps"), QStringLiteral("25")}}));
    const QMap<QString, QString> processed = details.value(QStringLiteral("parse result processed"));
    EXPECT_EQ(processed.value(QStringLiteral("matched")), QStringLiteral("0"));
    EXPECT_EQ(processed.value(QStringLiteral("stock_matched")), QStringLiteral("0"));
    EXPECT_EQ(processed.value(QStringLiteral("unmatched")), QStringLiteral("2"));
    // The time varies from run to run, so only its presence can be checked.
    EXPECT_TRUE(processed.contains(QStringLiteral("duration_ms")));
    EXPECT_EQ(details.value(QStringLiteral("xml analysis complete")).value(QStringLiteral("clips")), QStringLiteral("3"));
}

TEST_F(TimelineAnalysisTest, AProjectNameHandedInNamesTheTimeline)
{
    // An empty parse result still gives an analysis. With a project name handed in, the file name
    // moves into brackets after it.
    const std::optional<AnalysisResult> result = TimelineAnalysis::processParseResult(
        TimelineParseResult{}, QStringLiteral("cut.fcpxml"), QStringLiteral("Documentary"), QString(), recordingContext());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->projectName, QStringLiteral("Documentary"));
    EXPECT_EQ(result->timelineName, QStringLiteral("Documentary (cut.fcpxml)"));
}

TEST_F(TimelineAnalysisTest, ASupersededRunStopsAtItsNextFile)
{
    AnalysisContext context = recordingContext();
    // Already set before the run, so the first file is where it has to stop; a run that ended
    // normally would return a result.
    const auto stop = std::make_shared<std::atomic_bool>(true);
    context.stop = stop;
    TimelineParseResult parsed;
    // One used file is needed to give the run a place to notice the flag.
    parsed.files = {{QStringLiteral("f1"), QStringLiteral("a.mov"), QStringLiteral("")}};
    parsed.clipUsages = {{QStringLiteral("f1"), {{0, 1}}}};
    EXPECT_FALSE(TimelineAnalysis::processParseResult(parsed, QStringLiteral("cut.xml"), std::nullopt, QString(), context));
}

TEST(IdentificationMethod, RawValuesAreExact)
{
    for (const auto &[method, text] : {std::pair{IdentificationMethod::Filename, "filename"},
                                       {IdentificationMethod::FileTag, "embedded tag"},
                                       {IdentificationMethod::Stock, "stock"},
                                       {IdentificationMethod::Sidecar, "tagged"},
                                       {IdentificationMethod::Rescued, "rescued"},
                                       {IdentificationMethod::VisualMatch, "visual match"}}) {
        // Both directions are checked, so a text can't be changed on one side alone. Note that
        // Sidecar is written tagged while FileTag is written embedded tag.
        EXPECT_EQ(toString(method), QString::fromUtf8(text));
        EXPECT_EQ(fromString<IdentificationMethod>(QString::fromUtf8(text)), method);
    }
    // Capitals and shortened forms are refused instead of being matched loosely.
    EXPECT_FALSE(fromString<IdentificationMethod>(QStringLiteral("VISUAL MATCH")));
    EXPECT_FALSE(fromString<IdentificationMethod>(QStringLiteral("visual")));
}

} // namespace
