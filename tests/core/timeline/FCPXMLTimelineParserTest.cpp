/*
 * Checks how FCPXML documents turn into media files, frame ranges, a frame rate and a project
 * name. The first tests feed single time strings to the parser's static conversions; the later
 * ones parse whole documents from disk and compare the result with ranges worked out by hand.
 * Those ranges are half-open frame numbers on the project timeline, so a clip of 50 frames at zero
 * is {0, 50}. Usage lists are compared in order, which makes the order in which the parser records
 * a file's ranges part of what is checked. One test also takes its documents through reader
 * selection and the full analysis.
 */
#include "TempHome.h"

#include "core/support/DemoProject.h"
#include "core/timeline/FCPXMLTimelineParser.h"
#include "core/timeline/TimelineAnalysis.h"

#include <QUrl>

#include <algorithm>

namespace {

using Usages = QList<FrameRange>;

// Adds the write-then-parse step that the document tests share. A test that needs the read error
// builds its own parser instead, because the parser used in parse() is gone when that helper
// returns.
class FCPXMLTimelineParserTest : public TempHomeTest
{
protected:
    // Writes the text as UTF-8 under a fixed file name, so a test that calls this repeatedly
    // reuses one name. Pass projectName to receive the name as well; it stays an optional, so a
    // document that names no project can be told apart from one with an empty name.
    TimelineParseResult parse(const QString &document, std::optional<QString> *projectName = nullptr)
    {
        FCPXMLTimelineParser parser(writeFile(QStringLiteral("cut.fcpxml"), document.toUtf8()));
        const TimelineParseResult result = parser.parse();
        // The name is asked for only after parse() has run, and copied out here because the parser
        // is a local.
        if (projectName)
            *projectName = parser.projectName();
        return result;
    }

    // Lets a test look a file up by its id without depending on its position. A repeated id would
    // replace the earlier entry, so the size of this hash counts distinct ids, not list entries.
    static QHash<QString, TimelineFile> byId(const TimelineParseResult &result)
    {
        QHash<QString, TimelineFile> files;
        for (const TimelineFile &file : result.files)
            files.insert(file.id, file);
        return files;
    }
};

// A time is a numerator over a denominator, in seconds, times the rate, with the fraction dropped:
// 10 s at 30000/1001 is 299.7 frames and gives 299. An unreadable numerator counts as 0 and a
// missing or unreadable denominator as 1, so 100/s is 100 seconds, or 2500 frames at 25. A decimal
// such as 1.5s is not read as a fraction and gives 0.
TEST(FCPXMLTime, TimesInFrames)
{
    // Numerator, denominator and drop-frame flag. Rates are kept as a fraction so that 29.97 can
    // be written exactly as 30000/1001.
    const FrameRate at25{25, 1, false};
    const struct
    {
        const char *text;
        FrameRate rate;
        // Empty means that no frame number can be given, which is different from 0. It covers a
        // zero denominator, a numerator beyond 64 bits and a product beyond 64 bits:
        // 9223372036854775807 seconds can be read, but not multiplied by 25. The same numerator
        // over 25 at one frame per second fits again and loses only its fraction.
        std::optional<qint64> frames;
    } cases[] = {
        {"150/25s", at25, 150},
        {"0/25s", at25, 0},
        {"0s", at25, 0},
        {"10s", at25, 250},
        {"1.5s", at25, 0},
        {"", at25, 0},
        // Frame numbers count at the timebase: 3003/30000 s is three frames of 29.97, and of 30.
        {"3003/30000s", {30000, 1001, false}, 3},
        {"3003/30000s", {30, 1, false}, 3},
        {"3003/24000s", {24000, 1001, false}, 3},
        {"10s", {30000, 1001, false}, 299},
        {"100/s", at25, 2500},
        {"-50/25s", at25, -50},
        {"abc/25s", at25, 0},
        {"50/xs", at25, 1250},
        {"5/0s", at25, std::nullopt},
        {"99999999999999999999/25s", at25, std::nullopt},
        {"9223372036854775807/1s", at25, std::nullopt},
        {"9223372036854775807/25s", {1, 1, false}, 368934881474191032},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FCPXMLTimelineParser::parseFCPXMLTime(QString::fromLatin1(c.text), c.rate), c.frames) << c.text;
}

// A frame duration is turned upside down to give a rate: 100/2500s is 2500/100, which is 25.
// Durations of zero, or so long that the rate falls below one frame a second, give none; 2250/25s
// would be 0.011.
TEST(FCPXMLTime, FrameRateCandidates)
{
    // The rate as a person names it; empty for none.
    const struct
    {
        const char *text;
        // A format states its frame duration outright, so high rates are accepted: 1000 still
        // counts and 1001 does not.
        const char *fromFormat;
        // An asset gives the duration of its media, which is only a hint at the rate, so the upper
        // bound is tighter. 119 passes here while 240, fine for a format, is turned down.
        const char *fromAsset;
    } cases[] = {
        {"1/25s", "25", "25"},
        {"100/2500s", "25", "25"},
        {"1001/30000s", "29.97", "29.97"},
        {"1001/24000s", "23.976", "23.976"},
        {"1001/60000s", "59.94", "59.94"},
        {"1/240s", "240", ""},
        {"1/119s", "119", "119"},
        {"2250/25s", "", ""},
        {"30000/1001s", "", ""},
        {"0/25s", "", ""},
        {"25s", "", ""},
        // The parts default to 1/24000, a rate above the bound: no rate.
        {"x/ys", "", ""},
        {"1/1000s", "1000", ""},
        {"1/1001s", "", ""},
    };
    // Comparing by name lets one string column stand for both a rate and its absence: no rate
    // becomes an empty string, which equals the "" entries in the table.
    const auto named = [](const std::optional<FrameRate> &rate) { return rate ? rate->text() : QString(); };
    for (const auto &c : cases) {
        EXPECT_EQ(named(FCPXMLTimelineParser::rateFromFrameDuration(QString::fromLatin1(c.text))), QString::fromUtf8(c.fromFormat)) << c.text;
        EXPECT_EQ(named(FCPXMLTimelineParser::rateFromAssetDuration(QString::fromLatin1(c.text))), QString::fromUtf8(c.fromAsset)) << c.text;
    }
}

// Ties the demo writer to the parser: a change to the demo's clips, frame rate or title has to be
// matched by the numbers below. The read error is checked as well, since a reader that stops early
// can still return a partly filled result.
TEST_F(FCPXMLTimelineParserTest, TheDemoTimelineReadsBack)
{
    const auto url = DemoProject::writeFCPXML();
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(url.has_value());
    FCPXMLTimelineParser parser(url->toLocalFile());
    const TimelineParseResult result = parser.parse();
    EXPECT_FALSE(parser.readError().has_value());
    EXPECT_EQ(result.fps, 25);
    EXPECT_EQ(result.files.size(), 8);
    EXPECT_EQ(result.clipUsages.value(QStringLiteral("r2")), (Usages{{150, 400}, {4250, 4625}, {7275, 7500}}));
    EXPECT_EQ(parser.projectName(), QStringLiteral("Demo Timeline"));
}

// Candidates are tried in document order across formats and assets, and the first usable one wins.
// In the last case the asset's 1/50s comes before the format's 1/25s, so the answer is 50. An
// unusable candidate is passed over, not fatal: 30000/1001s is skipped and the next format gives
// 30. When none is usable the result is 24.
TEST_F(FCPXMLTimelineParserTest, RatesComeFromTheFirstCandidate)
{
    const struct
    {
        QString resources;
        // The whole-number timebase, not the exact rate: 1001/24000s is 23.976 and is counted at
        // 24.
        qint64 fps;
    } cases[] = {
        {QStringLiteral("<format id='f' frameDuration='1001/24000s'/>"), 24},
        {QStringLiteral("<format id='f'/><asset id='a' name='a.mov' duration='100/2500s'/>"), 25},
        {QStringLiteral("<format id='f' frameDuration='30000/1001s'/><format id='g' frameDuration='1/30s'/>"), 30},
        {QStringLiteral("<format id='f' frameDuration='30000/1001s'/>"), 24},
        {QStringLiteral("<asset id='a' name='a.mov' duration='0/2500s'/><asset id='b' name='b.mov' duration='2250/25s'/>"), 24},
        {QStringLiteral("<asset id='a' name='a.mov' duration='1/50s'/><format id='f' frameDuration='1/25s'/>"), 50},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(QStringLiteral("<fcpxml version='1.8'><resources>") + c.resources + QStringLiteral("</resources></fcpxml>")).fps, c.fps)
            << c.resources.toStdString();
}

// One document gathers the odd inputs for assets, clips and project names. Its spine sits directly
// in the event, outside the projects, and its clips are still counted. The clips that yield no
// range are the point of the lower half: a zero duration, a decimal duration that reads as 0, and
// one with a zero denominator.
TEST_F(FCPXMLTimelineParserTest, ClipElementsAndAssets)
{
    std::optional<QString> project;
    const TimelineParseResult result = parse(
        QStringLiteral("<?xml version='1.0'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.10'><resources>"
        "<format id='r0' frameDuration='1/25s'/>"
        "<asset id='r1' name='one.mov' src='file:///Users/me/My%20Clips/one.mov' duration='250/25s'/>"
        "<asset id='r2' src='file:///no-name.mov'/>"
        "<asset id='r3' name='three.mov'><media-rep kind='proxy-media' src='file:///proxy.mov'/>"
        "<media-rep kind='original-media' src='file:///Media/th%C3%A9%20three.mov'/></asset>"
        "<asset id='r4' name='four.mov' src='file:///four.mov'><media-rep kind='original-media' src='file:///other.mov'/></asset>"
        "</resources><library><event>"
        "<project><sequence/></project><project name='Second'><sequence/></project><project name='Third'/>"
        "<spine>"
        "<asset-clip ref='r1' offset='0s' duration='50/25s'/>"
        "<clip offset='100/25s' duration='100/25s'><video ref='r3' offset='20/25s' duration='50/25s'/></clip>"
        "<asset-clip ref='r2' offset='10s' duration='1s'/>"
        "<asset-clip ref='r1' offset='20s' duration='0s'/>"
        "<asset-clip ref='r1' offset='30s' duration='1.5s'/>"
        "<asset-clip ref='r1' offset='40s' duration='5/0s'/>"
        "<asset-clip ref='r4' offset='9223372036854775807/25s' duration='10s'/>"
        "</spine></event></library></fcpxml>"),
        &project);
    const auto files = byId(result);
    // r2 has no name attribute and so is not listed as a file, leaving r1, r3 and r4.
    EXPECT_EQ(files.keys().size(), 3);
    // Paths come back with percent escapes decoded, so %20 is a plain space; the next check does
    // the same for a two-byte UTF-8 letter.
    EXPECT_EQ(files.value(QStringLiteral("r1")), (TimelineFile{QStringLiteral("r1"), QStringLiteral("one.mov"), QStringLiteral("file:///Users/me/My Clips/one.mov")}));
    // With no src on the asset itself, the path comes from its media-rep entries. The original is
    // chosen although the proxy is listed first.
    EXPECT_EQ(files.value(QStringLiteral("r3")), (TimelineFile{QStringLiteral("r3"), QStringLiteral("three.mov"), QString::fromUtf8("file:///Media/thé three.mov")}));
    // A src on the asset wins over a media-rep inside it.
    EXPECT_EQ(files.value(QStringLiteral("r4")).path, QStringLiteral("file:///four.mov"));
    // Only the first of the four r1 clips plays. The other three have no usable length and must
    // not leave empty ranges behind.
    EXPECT_EQ(result.clipUsages.value(QStringLiteral("r1")), (Usages{{0, 50}}));
    EXPECT_EQ(result.clipUsages.value(QStringLiteral("r3")), (Usages{{120, 170}})); // at its clip's place plus its offset
    EXPECT_EQ(result.clipUsages.value(QStringLiteral("r2")), (Usages{{250, 275}})); // no file, still a usage
    // The clip starts at the largest 64-bit frame number, so adding its 250 frames would overflow.
    // The usage is dropped, and the file itself stays listed.
    EXPECT_FALSE(result.clipUsages.contains(QStringLiteral("r4")));
    // The first project has no name, so the search goes on to the second; the third shows that it
    // stops there.
    EXPECT_EQ(project, QStringLiteral("Second"));
}

// One document per version, shaped as each version's exports are: a bundle's resources, compound,
// multicam, sync and audition clips.
TEST_F(FCPXMLTimelineParserTest, GeneratedExportsOfEachVersion)
{
    // The frame duration 100/3000s makes every case 30 fps, so the numerators over 30 in the
    // bodies below are frame numbers already.
    const QString head = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='%1'>\n<resources>\n"
                         "<format id='r1' name='FFVideoFormat1080p30' frameDuration='100/3000s' width='1920' height='1080'/>\n");
    // Two ways to state where a file is: here in a media-rep child, and in assetSrc as an
    // attribute of the asset. Both arguments go into one arg() call, which fills %2 in the name
    // and in the path alike.
    const QString asset = QStringLiteral("<asset id='%1' name='%2' start='0s' duration='3000/3000s' hasVideo='1' format='r1'>"
                          "<media-rep kind='original-media' src='file:///Volumes/Media/%2'/></asset>\n");
    const QString assetSrc = QStringLiteral("<asset id='%1' name='%2' src='file:///Volumes/Media/%2' start='0s' duration='3000/3000s'/>\n");
    const struct
    {
        QString version;
        QString body;
        // For 1.8, the compound sits at 300. Its second clip starts at 30 inside it, and the clip
        // connected to that one starts 45 further on, giving 300 + 30 + 45 = 375 to 390. The
        // compound's own id gets a usage next to those of its contents.
        QHash<QString, Usages> usages;
        // Counts the listed assets, played or not: the inactive camera angle in 1.10 and the
        // unpicked take in 1.11 are included here but have no usage.
        int files;
    } cases[] = {
        {QStringLiteral("1.8"),
         assetSrc.arg(QStringLiteral("a1"), QStringLiteral("a.mov")) + assetSrc.arg(QStringLiteral("a2"), QStringLiteral("b.mov"))
             + QStringLiteral("<media id='c1' name='Compound'><sequence format='r1'><spine>"
               "<asset-clip ref='a1' offset='0s' duration='30/30s'/><asset-clip ref='a2' offset='30/30s' duration='60/30s'>"
               "<asset-clip ref='a1' lane='1' offset='45/30s' duration='15/30s'/></asset-clip>"
               "</spine></sequence></media>\n</resources><library><event name='E'><project name='P18'><sequence format='r1'><spine>"
               "<ref-clip ref='c1' offset='300/30s' duration='90/30s'/></spine></sequence></project></event></library>"),
         {{QStringLiteral("a1"), {{300, 330}, {375, 390}}}, {QStringLiteral("a2"), {{330, 390}}}, {QStringLiteral("c1"), {{300, 390}}}},
         2},
        {QStringLiteral("1.9"),
         asset.arg(QStringLiteral("a1"), QStringLiteral("a.mov")) + asset.arg(QStringLiteral("a2"), QStringLiteral("b.mov"))
             + QStringLiteral("</resources><library><event name='E'><project name='P19'><sequence format='r1'><spine>"
               "<sync-clip offset='0s' duration='60/30s'><asset-clip ref='a1' offset='0s' duration='60/30s'/>"
               "<asset-clip ref='a2' lane='-1' offset='10/30s' duration='20/30s'/></sync-clip>"
               "</spine></sequence></project></event></library>"),
         {{QStringLiteral("a1"), {{0, 60}}}, {QStringLiteral("a2"), {{10, 30}}}},
         2},
        {QStringLiteral("1.10"),
         asset.arg(QStringLiteral("a1"), QStringLiteral("cam a.mov")) + asset.arg(QStringLiteral("a2"), QStringLiteral("cam b.mov"))
             + QStringLiteral("<media id='m1' name='Multicam'><multicam format='r1'>"
               "<mc-angle name='A' angleID='x'><asset-clip ref='a1' offset='0s' duration='900/30s'/></mc-angle>"
               "<mc-angle name='B' angleID='y'><asset-clip ref='a2' offset='0s' duration='900/30s'/></mc-angle>"
               "</multicam></media>\n</resources><library><event name='E'><project name='P110'><sequence format='r1'><spine>"
               "<mc-clip ref='m1' offset='0s' duration='90/30s'><mc-source angleID='x' srcEnable='video'/></mc-clip>"
               "</spine></sequence></project></event></library>"),
         {{QStringLiteral("a1"), {{0, 90}}}, {QStringLiteral("m1"), {{0, 90}}}}, // only the active angle, in the clip's window
         2},
        {QStringLiteral("1.11"),
         asset.arg(QStringLiteral("a1"), QStringLiteral("take one.mov")) + asset.arg(QStringLiteral("a2"), QStringLiteral("take two.mov")) + assetSrc.arg(QStringLiteral("a3"), QStringLiteral("gap.mov"))
             + QStringLiteral("</resources><library><event name='E'><project name='P111'><sequence format='r1'><spine>"
               "<audition offset='0s'><asset-clip ref='a1' offset='0s' duration='30/30s'/>"
               "<asset-clip ref='a2' offset='0s' duration='45/30s'/></audition>"
               "<gap offset='30/30s' duration='30/30s'><asset-clip ref='a3' lane='1' offset='5/30s' duration='10/30s'/></gap>"
               "</spine></sequence></project></event></library>"),
         {{QStringLiteral("a1"), {{0, 30}}}, {QStringLiteral("a3"), {{35, 45}}}}, // the picked take alone
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // Written into a bundle and analysed through it, as the report screen receives one.
        writeFile(QStringLiteral("Cut ") + c.version + QStringLiteral(".fcpxmld/Info.fcpxml"), (head.arg(c.version) + c.body + QStringLiteral("</fcpxml>\n")).toUtf8());
        // From here on only the bundle directory is named. chooseReader() has to find the document
        // inside it, and the parser opens the path it returns.
        const QString bundle = homePath(QStringLiteral("Cut ") + c.version + QStringLiteral(".fcpxmld"));
        const TimelineAnalysis::ReaderChoice choice = TimelineAnalysis::chooseReader(bundle);
        // A wrong format ends the whole test, later versions included, since nothing after it
        // would mean anything.
        ASSERT_EQ(choice.format, TimelineAnalysis::TimelineFormat::FCPXML);
        FCPXMLTimelineParser parser(choice.path);
        const TimelineParseResult result = parser.parse();
        EXPECT_FALSE(parser.readError().has_value());
        EXPECT_EQ(result.fps, 30);
        EXPECT_EQ(result.files.size(), c.files);
        // Holds for both ways of giving the source, so the table can mix asset and assetSrc freely
        // as long as they build the path from the name.
        for (const TimelineFile &file : result.files)
            EXPECT_EQ(file.path, QStringLiteral("file:///Volumes/Media/") + file.name);
        EXPECT_EQ(result.clipUsages, c.usages);
        // The project names are the version without its dots, 1.10 giving P110. The copy is needed
        // because remove() changes the string in place and the case is const.
        EXPECT_EQ(parser.projectName(), QStringLiteral("P") + QString(c.version).remove(u'.'));

        AnalysisContext context;
        context.readers = TimelineAnalysis::builtInReaders();
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(bundle, context);
        ASSERT_TRUE(outcome.result.has_value());
        EXPECT_EQ(outcome.result->timelineName, QStringLiteral("P") + QString(c.version).remove(u'.') + QStringLiteral(" (Info.fcpxml)"));
        // One entry is expected although two or three files lie on that volume, so the volume is
        // reported once, not per file.
        EXPECT_EQ(outcome.result->disconnectedVolumes, QStringList{QStringLiteral("Media")});
    }
}

// Shaped as an editor's 1.10 export: a connected clip, a secondary storyline and a title inside a
// primary clip that starts 100 s into its file, and a compound clip used from its tenth second.
TEST_F(FCPXMLTimelineParserTest, NestedClipsArePlacedOnTheProjectTimeline)
{
    // A connected item's offset is in its parent's own time, which begins at the parent's start.
    // The interview starts at 100s, so an offset of 105s lies 5 s into it, at frame 125. The
    // secondary storyline at 110s begins at frame 250, and its second clip, 2 s later, at 300.
    const TimelineParseResult result = parse(
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.10'>\n<resources>\n"
        "<format id='r1' name='FFVideoFormat1080p25' frameDuration='100/2500s' width='1920' height='1080'/>\n"
        "<asset id='r2' name='Interview [dQw4w9WgXcQ].mp4' start='0s' duration='300s' hasVideo='1' format='r1'>"
        "<media-rep kind='original-media' src='file:///Users/me/Movies/Interview%20%5BdQw4w9WgXcQ%5D.mp4'/></asset>\n"
        "<asset id='r3' name='Broll [abcdefghijk].mp4' start='0s' duration='120s' hasVideo='1' format='r1'/>\n"
        "<asset id='r4' name='Drone [zyxwvutsrqp].mp4' start='0s' duration='60s' hasVideo='1' format='r1'/>\n"
        "<effect id='r5' name='Basic Title' uid='.../Titles.localized/Basic Text.localized/Basic Title.localized/Basic Title.moti'/>\n"
        "<media id='r6' name='Compound Clip 1'><sequence format='r1' duration='20s'><spine>"
        "<gap name='Gap' offset='0s' start='3600s' duration='10s'/>"
        "<asset-clip ref='r4' offset='10s' name='Drone' start='5s' duration='4s'/>"
        "</spine></sequence></media>\n"
        "</resources>\n<library><event name='Day 1'><project name='Nest'>"
        "<sequence format='r1' duration='30s' tcStart='0s' tcFormat='NDF'><spine>\n"
        "<asset-clip ref='r2' offset='0s' name='Interview' start='100s' duration='20s'>"
        "<asset-clip ref='r3' lane='1' offset='105s' name='Broll' start='30s' duration='3s'/>"
        "<spine lane='2' offset='110s'><asset-clip ref='r3' offset='0s' start='50s' duration='2s'/>"
        "<asset-clip ref='r2' offset='2s' start='0s' duration='1s'/></spine>"
        "<title ref='r5' lane='3' offset='101s' name='Lower Third' start='3600s' duration='2s'><text>Name</text></title>"
        "</asset-clip>\n"
        "<ref-clip ref='r6' offset='20s' name='Compound Clip 1' start='10s' duration='4s'/>\n"
        "</spine></sequence></project></event></library>\n</fcpxml>\n"));
    EXPECT_EQ(result.fps, 25);
    // r3 and r4 have no source at all and still count as files. The title's effect, r5, is not
    // media and appears neither here nor among the usages.
    EXPECT_EQ(result.files.size(), 3);
    // For r2 the nested range comes before the 0 to 500 of the clip that encloses it. The compound
    // is entered at its tenth second, just where the drone clip begins, so the gap before it is
    // skipped and both r4 and r6 cover 500 to 600.
    const QHash<QString, Usages> expected{{QStringLiteral("r2"), {{300, 325}, {0, 500}}}, {QStringLiteral("r3"), {{125, 200}, {250, 300}}},
                                          {QStringLiteral("r4"), {{500, 600}}}, {QStringLiteral("r6"), {{500, 600}}}};
    EXPECT_EQ(result.clipUsages, expected);
}

// Projects shaped as the editor exports them at 25 fps, each with what it plays worked out by hand:
// a frame is 1/25 s, so 1 s is 25 frames.
TEST_F(FCPXMLTimelineParserTest, OnlyWhatPlaysCountsWhereItPlays)
{
    const QString asset = QStringLiteral("<asset id='%1' name='%2' start='0s' duration='600s' hasVideo='1' format='r1'>"
                          "<media-rep kind='original-media' src='file:///Volumes/Media/%2'/></asset>\n");
    // The length is given in audio samples, 10584000/44100 being 240 s. Such a duration is no
    // frame rate, and the format placed ahead of it settles the rate at 25.
    const QString audioAsset = QStringLiteral("<asset id='%1' name='%2' start='0s' duration='10584000/44100s' hasAudio='1' audioSources='1'"
                               " audioChannels='2' audioRate='44100'><media-rep kind='original-media'"
                               " src='file:///Volumes/Media/%2'/></asset>\n");
    // A compound of three 10 s clips: A from 0 s, B from 10 s, C from 20 s of its own time.
    const QString compound = asset.arg(QStringLiteral("a"), QStringLiteral("A.mov")) + asset.arg(QStringLiteral("b"), QStringLiteral("B.mov")) + asset.arg(QStringLiteral("c"), QStringLiteral("C.mov"))
        + QStringLiteral("<media id='r6' name='Compound Clip 1'><sequence format='r1' duration='30s' tcStart='0s'><spine>"
          "<asset-clip ref='a' offset='0s' start='0s' duration='10s'/><asset-clip ref='b' offset='10s' start='0s' duration='10s'/>"
          "<asset-clip ref='c' offset='20s' start='0s' duration='10s'/></spine></sequence></media>\n");
    // Four angles of equal length over the same time, so only the mc-source entries of a clip can
    // decide which files play.
    const QString multicam = asset.arg(QStringLiteral("k1"), QStringLiteral("Cam1.mov")) + asset.arg(QStringLiteral("k2"), QStringLiteral("Cam2.mov")) + asset.arg(QStringLiteral("k3"), QStringLiteral("Cam3.mov"))
        + asset.arg(QStringLiteral("k4"), QStringLiteral("Cam4.mov"))
        + QStringLiteral("<media id='r7' name='Concert'><multicam format='r1' tcStart='0s'>"
          "<mc-angle name='Cam 1' angleID='q1'><asset-clip ref='k1' offset='0s' duration='60s'/></mc-angle>"
          "<mc-angle name='Cam 2' angleID='q2'><asset-clip ref='k2' offset='0s' duration='60s'/></mc-angle>"
          "<mc-angle name='Cam 3' angleID='q3'><asset-clip ref='k3' offset='0s' duration='60s'/></mc-angle>"
          "<mc-angle name='Cam 4' angleID='q4'><asset-clip ref='k4' offset='0s' duration='60s'/></mc-angle>"
          "</multicam></media>\n");
    // Each case supplies its resources, start time and spine, and the loop wraps them in the same
    // project. Contents of a compound or multicam are cut to the window of the clip that shows
    // them, while a clip connected to an ordinary one may run past its end: the music at 2 s plays
    // its full 30 s, to frame 800, though the interview stops at 500.
    const struct
    {
        const char *name;
        QString resources;
        // Usages keep the project's start in their numbers. With 3600s the first frame is 90000.
        // The connected clip's offset of 5s lies 5 s before its parent's start of 10s, so it would
        // begin at 89875 and is cut to 90000.
        QString tcStart;
        QString spine;
        // Speed changes are traced back to project time. At double speed, A's last moment, 10 s
        // into the compound, shows at 5 s, or frame 125. In reverse from 30 s, C takes the first 5
        // s and B the rest. Two touching ranges of one file stay separate, as in {0, 50} and {50,
        // 100}.
        QHash<QString, Usages> usages;
        // Files follow the order of the resources, including those that never play. Two ids for
        // the same name and source are folded into the first, which also receives the second one's
        // usages.
        QStringList files; // ids, in order
    } cases[] = {
        // Music connected below the first clip runs past it; a clip whose only media is sound.
        {"audio lanes", asset.arg(QStringLiteral("v"), QStringLiteral("Interview.mov")) + audioAsset.arg(QStringLiteral("m"), QStringLiteral("Theme.m4a")) + audioAsset.arg(QStringLiteral("s"), QStringLiteral("Sting.wav")),
         QStringLiteral("0s"),
         QStringLiteral("<asset-clip ref='v' offset='0s' name='Interview' start='0s' duration='20s' tcFormat='NDF'>"
         "<asset-clip ref='m' lane='-1' offset='2s' name='Theme' start='0s' duration='30s' audioRole='music'/></asset-clip>"
         "<clip offset='20s' name='Sting' start='0s' duration='2s'><audio ref='s' offset='0s' start='0s' duration='2s' role='effects'/></clip>"),
         {{QStringLiteral("v"), {{0, 500}}}, {QStringLiteral("m"), {{50, 800}}}, {QStringLiteral("s"), {{500, 550}}}},
         {QStringLiteral("v"), QStringLiteral("m"), QStringLiteral("s")}},
        // From 8 s to 12 s of the compound, at 5 s: the end of A and the start of B, no C.
        {"trimmed compound", compound, QStringLiteral("0s"), QStringLiteral("<ref-clip ref='r6' offset='5s' name='Compound Clip 1' start='8s' duration='4s'/>"),
         {{QStringLiteral("a"), {{125, 175}}}, {QStringLiteral("b"), {{175, 225}}}, {QStringLiteral("r6"), {{125, 225}}}},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        // Twice as fast: 10 s of the project show A and B, and C lies past the clip's end.
        {"retimed compound", compound, QStringLiteral("0s"),
         QStringLiteral("<ref-clip ref='r6' offset='0s' name='Fast' start='0s' duration='10s'><timeMap>"
         "<timept time='0s' value='0s' interp='linear'/><timept time='10s' value='20s' interp='linear'/></timeMap></ref-clip>"),
         {{QStringLiteral("a"), {{0, 125}}}, {QStringLiteral("b"), {{125, 250}}}, {QStringLiteral("r6"), {{0, 250}}}},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        // Backwards from 30 s to 10 s: C first, then B; A never shows.
        {"reversed compound", compound, QStringLiteral("0s"),
         QStringLiteral("<ref-clip ref='r6' offset='0s' name='Rewind' start='0s' duration='10s'><timeMap>"
         "<timept time='0s' value='30s' interp='linear'/><timept time='10s' value='10s' interp='linear'/></timeMap></ref-clip>"),
         {{QStringLiteral("c"), {{0, 125}}}, {QStringLiteral("b"), {{125, 250}}}, {QStringLiteral("r6"), {{0, 250}}}},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        // A compound made at 50 fps, conformed: one of its frames a project frame, half speed, so
        // 10 s show its first 5 s.
        {"conformed compound", compound, QStringLiteral("0s"),
         QStringLiteral("<ref-clip ref='r6' offset='0s' name='Slow' start='0s' duration='10s'><conform-rate srcFrameRate='50'/></ref-clip>"),
         {{QStringLiteral("a"), {{0, 250}}}, {QStringLiteral("r6"), {{0, 250}}}},
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        // Cam 2's picture and Cam 4's sound, from 10 s to 15 s of the multicam.
        {"two active angles of four", multicam, QStringLiteral("0s"),
         QStringLiteral("<mc-clip ref='r7' offset='0s' name='Concert' start='10s' duration='5s'>"
         "<mc-source angleID='q2' srcEnable='video'/><mc-source angleID='q4' srcEnable='audio'/></mc-clip>"),
         {{QStringLiteral("k2"), {{0, 125}}}, {QStringLiteral("k4"), {{0, 125}}}, {QStringLiteral("r7"), {{0, 125}}}},
         {QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"), QStringLiteral("k4")}},
        // A project starting at 01:00:00:00 whose connected clip begins before the project does.
        {"nothing before the start", asset.arg(QStringLiteral("v"), QStringLiteral("Interview.mov")) + asset.arg(QStringLiteral("w"), QStringLiteral("Broll.mov")), QStringLiteral("3600s"),
         QStringLiteral("<asset-clip ref='v' offset='3600s' start='10s' duration='5s'>"
         "<asset-clip ref='w' lane='1' offset='5s' start='0s' duration='10s'/></asset-clip>"),
         {{QStringLiteral("v"), {{90000, 90125}}}, {QStringLiteral("w"), {{90000, 90125}}}},
         {QStringLiteral("v"), QStringLiteral("w")}},
        // One file under two ids: one file, playing twice; a disabled clip plays nothing.
        {"one file under two ids", asset.arg(QStringLiteral("v"), QStringLiteral("Interview.mov")) + asset.arg(QStringLiteral("v2"), QStringLiteral("Interview.mov")), QStringLiteral("0s"),
         QStringLiteral("<asset-clip ref='v' offset='0s' duration='2s'/><asset-clip ref='v2' offset='2s' start='5s' duration='2s'/>"
         "<asset-clip ref='v2' offset='4s' duration='2s' enabled='0'/>"),
         {{QStringLiteral("v"), {{0, 50}, {50, 100}}}},
         {QStringLiteral("v")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineParseResult result = parse(
            QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.10'>\n<resources>\n"
            "<format id='r1' name='FFVideoFormat1080p25' frameDuration='100/2500s' width='1920' height='1080'/>\n")
            + c.resources + QStringLiteral("</resources>\n<library><event name='Day 1'><project name='Cut'>")
            + QStringLiteral("<sequence format='r1' duration='60s' tcStart='") + c.tcStart + QStringLiteral("' tcFormat='NDF'><spine>\n") + c.spine
            + QStringLiteral("\n</spine></sequence></project></event></library>\n</fcpxml>\n"));
        EXPECT_EQ(result.clipUsages, c.usages);
        QStringList ids;
        for (const TimelineFile &file : result.files)
            ids.append(file.id);
        // Compared as a list, so a changed order fails as well as a missing or doubled file.
        EXPECT_EQ(ids, c.files);
    }
}

// 29.97 drop frame: frame numbers at 30, the rate kept whole as 30000/1001.
TEST_F(FCPXMLTimelineParserTest, NtscRatesStayRational)
{
    // All times are multiples of 1001/30000 s: the offset 3003/30000s is frame 3 and the duration
    // 30030/30000s is 30 frames, ending at 33. Working with a rounded 29.97 would put these exact
    // results at risk.
    const TimelineParseResult result = parse(
        QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.9'>\n<resources>\n"
        "<format id='r1' name='FFVideoFormat1080p2997' frameDuration='1001/30000s' width='1920' height='1080'/>\n"
        "<asset id='r2' name='Interview.mov' src='file:///Volumes/Media/Interview.mov' start='0s' duration='60060/30000s'/>\n"
        "</resources>\n<library><event name='Day 1'><project name='Cut'>"
        "<sequence format='r1' duration='60060/30000s' tcStart='0s' tcFormat='DF'><spine>\n"
        "<asset-clip ref='r2' offset='3003/30000s' start='0s' duration='30030/30000s' tcFormat='DF'/>\n"
        "</spine></sequence></project></event></library>\n</fcpxml>\n"));
    // fps is the timebase used for numbering, while rate, checked next, keeps the true speed and
    // the drop-frame flag of a sequence marked DF.
    EXPECT_EQ(result.fps, 30);
    EXPECT_EQ(result.rate, (FrameRate{30000, 1001, true}));
    EXPECT_EQ(result.clipUsages.value(QStringLiteral("r2")), (Usages{{3, 33}}));
}

// Two limits on what a document can make the reader do: how deeply it may nest, and whether it may
// pull in text from another file.
TEST_F(FCPXMLTimelineParserTest, DeepNestingAndOutsideEntitiesAreRefused)
{
    QString deep = QStringLiteral("<fcpxml><resources><asset id='a' name='a.mov' src='file:///a.mov'/></resources>");
    // The clips are never closed, but the depth limit is reached long before the end of the text,
    // so the error reported is the nesting one.
    for (int i = 0; i < 1000; ++i)
        deep += QStringLiteral("<clip>");
    FCPXMLTimelineParser parser(writeFile(QStringLiteral("deep.fcpxml"), deep.toUtf8()));
    const TimelineParseResult result = parser.parse();
    // The message below is read through this optional, so the test has to stop if it is empty.
    ASSERT_TRUE(parser.readError().has_value());
    EXPECT_EQ(parser.readError()->message.toStdString(), "deep.fcpxml is nested deeper than 512 levels (line 1)");
    // What was read before the refusal is kept: the asset stands ahead of the nested clips and is
    // still returned.
    EXPECT_EQ(result.files.size(), 1);

    // The file really exists and its path goes into the entity declaration, so a reader that
    // resolved the entity would have something to show.
    const QString secret = writeFile(QStringLiteral("secret.txt"), "SECRET");
    const TimelineParseResult entity = parse(
        QStringLiteral("<!DOCTYPE fcpxml [<!ENTITY x SYSTEM 'file://") + secret + QStringLiteral("'>]><fcpxml><resources>"
        "<asset id='a' name='&x;' src='file:///a.mov'/></resources></fcpxml>"));
    // Accepts either outcome for the asset, dropped or listed under some other name, as long as
    // the text of the outside file does not turn up in it.
    for (const TimelineFile &file : entity.files)
        EXPECT_FALSE(file.name.contains(QStringLiteral("SECRET")));
}

} // namespace
