#include "TempHome.h"

#include "core/support/DemoProject.h"
#include "core/timeline/FCPXMLTimelineParser.h"
#include "core/timeline/TimelineAnalysis.h"

#include <QUrl>

#include <algorithm>

namespace {

using Usages = QList<FrameRange>;

class FCPXMLTimelineParserTest : public TempHomeTest
{
protected:
    TimelineParseResult parse(const QString &document, std::optional<QString> *projectName = nullptr)
    {
        FCPXMLTimelineParser parser(writeFile(QStringLiteral("cut.fcpxml"), document.toUtf8()));
        const TimelineParseResult result = parser.parse();
        if (projectName)
            *projectName = parser.projectName();
        return result;
    }

    static QHash<QString, TimelineFile> byId(const TimelineParseResult &result)
    {
        QHash<QString, TimelineFile> files;
        for (const TimelineFile &file : result.files)
            files.insert(file.id, file);
        return files;
    }
};

TEST(FCPXMLTime, TimesInFrames)
{
    const struct
    {
        const char *text;
        qint64 fps;
        std::optional<qint64> frames;
    } cases[] = {
        {"150/25s", 25, 150},
        {"0/25s", 25, 0},
        {"0s", 25, 0},
        {"10s", 25, 250},
        {"1.5s", 25, 0},
        {"", 25, 0},
        {"3003/30000s", 30, 3},
        {"3003/24000s", 23, 2},
        {"100/s", 25, 2500},
        {"-50/25s", 25, -50},
        {"abc/25s", 25, 0},
        {"50/xs", 25, 1250},
        {"5/0s", 25, std::nullopt},
        {"99999999999999999999/25s", 25, std::nullopt},
        {"9223372036854775807/1s", 25, std::nullopt},
        {"9223372036854775807/25s", 1, 368934881474191032},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FCPXMLTimelineParser::parseFCPXMLTime(QString::fromLatin1(c.text), c.fps), c.frames) << c.text;
}

TEST(FCPXMLTime, FrameRateCandidates)
{
    const struct
    {
        const char *text;
        std::optional<qint64> fromFormat;
        std::optional<qint64> fromAsset;
    } cases[] = {
        {"1/25s", 25, 25},
        {"100/2500s", 25, 25},
        {"1001/30000s", 29, 29},
        {"1001/24000s", 23, 23},
        {"1001/60000s", 59, 59},
        {"1/240s", 240, std::nullopt},
        {"1/119s", 119, 119},
        {"2250/25s", std::nullopt, std::nullopt},
        {"30000/1001s", std::nullopt, std::nullopt},
        {"0/25s", std::nullopt, std::nullopt},
        {"25s", std::nullopt, std::nullopt},
        // The parts default to 1/24000, a rate above the bound: no rate.
        {"x/ys", std::nullopt, std::nullopt},
        {"1/1000s", 1000, std::nullopt},
        {"1/1001s", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FCPXMLTimelineParser::rateFromFrameDuration(QString::fromLatin1(c.text)), c.fromFormat) << c.text;
        EXPECT_EQ(FCPXMLTimelineParser::rateFromAssetDuration(QString::fromLatin1(c.text)), c.fromAsset) << c.text;
    }
}

TEST_F(FCPXMLTimelineParserTest, TheDemoTimelineReadsBack)
{
    const auto url = DemoProject::writeFCPXML();
    ASSERT_TRUE(url.has_value());
    FCPXMLTimelineParser parser(url->toLocalFile());
    const TimelineParseResult result = parser.parse();
    EXPECT_FALSE(parser.readError().has_value());
    EXPECT_EQ(result.fps, 25);
    EXPECT_EQ(result.files.size(), 8);
    EXPECT_EQ(result.clipUsages.value("r2"), (Usages{{150, 400}, {4250, 4625}, {7275, 7500}}));
    EXPECT_EQ(parser.projectName(), "Demo Timeline");
}

TEST_F(FCPXMLTimelineParserTest, RatesComeFromTheFirstCandidate)
{
    const struct
    {
        QString resources;
        qint64 fps;
    } cases[] = {
        {"<format id='f' frameDuration='1001/24000s'/>", 23},
        {"<format id='f'/><asset id='a' name='a.mov' duration='100/2500s'/>", 25},
        {"<format id='f' frameDuration='30000/1001s'/><format id='g' frameDuration='1/30s'/>", 30},
        {"<format id='f' frameDuration='30000/1001s'/>", 24},
        {"<asset id='a' name='a.mov' duration='0/2500s'/><asset id='b' name='b.mov' duration='2250/25s'/>", 24},
        {"<asset id='a' name='a.mov' duration='1/50s'/><format id='f' frameDuration='1/25s'/>", 50},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse("<fcpxml version='1.8'><resources>" + c.resources + "</resources></fcpxml>").fps, c.fps)
            << c.resources.toStdString();
}

TEST_F(FCPXMLTimelineParserTest, ClipElementsAndAssets)
{
    std::optional<QString> project;
    const TimelineParseResult result = parse(
        "<?xml version='1.0'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.10'><resources>"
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
        "</spine></event></library></fcpxml>",
        &project);
    const auto files = byId(result);
    EXPECT_EQ(files.keys().size(), 3);
    EXPECT_EQ(files.value("r1"), (TimelineFile{"r1", "one.mov", "file:///Users/me/My Clips/one.mov"}));
    EXPECT_EQ(files.value("r3"), (TimelineFile{"r3", "three.mov", QString::fromUtf8("file:///Media/thé three.mov")}));
    EXPECT_EQ(files.value("r4").path, "file:///four.mov");
    EXPECT_EQ(result.clipUsages.value("r1"), (Usages{{0, 50}}));
    EXPECT_EQ(result.clipUsages.value("r3"), (Usages{{120, 170}})); // at its clip's place plus its offset
    EXPECT_EQ(result.clipUsages.value("r2"), (Usages{{250, 275}})); // no file, still a usage
    EXPECT_FALSE(result.clipUsages.contains("r4"));
    EXPECT_EQ(project, "Second");
}

// One document per version, shaped as each version's exports are: a bundle's resources, compound,
// multicam, sync and audition clips.
TEST_F(FCPXMLTimelineParserTest, GeneratedExportsOfEachVersion)
{
    const QString head = "<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='%1'>\n<resources>\n"
                         "<format id='r1' name='FFVideoFormat1080p30' frameDuration='100/3000s' width='1920' height='1080'/>\n";
    const QString asset = "<asset id='%1' name='%2' start='0s' duration='3000/3000s' hasVideo='1' format='r1'>"
                          "<media-rep kind='original-media' src='file:///Volumes/Media/%2'/></asset>\n";
    const QString assetSrc = "<asset id='%1' name='%2' src='file:///Volumes/Media/%2' start='0s' duration='3000/3000s'/>\n";
    const struct
    {
        QString version;
        QString body;
        QHash<QString, Usages> usages;
        int files;
    } cases[] = {
        {"1.8",
         assetSrc.arg("a1", "a.mov") + assetSrc.arg("a2", "b.mov")
             + "<media id='c1' name='Compound'><sequence format='r1'><spine>"
               "<asset-clip ref='a1' offset='0s' duration='30/30s'/><asset-clip ref='a2' offset='30/30s' duration='60/30s'>"
               "<asset-clip ref='a1' lane='1' offset='45/30s' duration='15/30s'/></asset-clip>"
               "</spine></sequence></media>\n</resources><library><event name='E'><project name='P18'><sequence format='r1'><spine>"
               "<ref-clip ref='c1' offset='300/30s' duration='90/30s'/></spine></sequence></project></event></library>",
         {{"a1", {{300, 330}, {375, 390}}}, {"a2", {{330, 390}}}, {"c1", {{300, 390}}}},
         2},
        {"1.9",
         asset.arg("a1", "a.mov") + asset.arg("a2", "b.mov")
             + "</resources><library><event name='E'><project name='P19'><sequence format='r1'><spine>"
               "<sync-clip offset='0s' duration='60/30s'><asset-clip ref='a1' offset='0s' duration='60/30s'/>"
               "<asset-clip ref='a2' lane='-1' offset='10/30s' duration='20/30s'/></sync-clip>"
               "</spine></sequence></project></event></library>",
         {{"a1", {{0, 60}}}, {"a2", {{10, 30}}}},
         2},
        {"1.10",
         asset.arg("a1", "cam a.mov") + asset.arg("a2", "cam b.mov")
             + "<media id='m1' name='Multicam'><multicam format='r1'>"
               "<mc-angle name='A' angleID='x'><asset-clip ref='a1' offset='0s' duration='900/30s'/></mc-angle>"
               "<mc-angle name='B' angleID='y'><asset-clip ref='a2' offset='0s' duration='900/30s'/></mc-angle>"
               "</multicam></media>\n</resources><library><event name='E'><project name='P110'><sequence format='r1'><spine>"
               "<mc-clip ref='m1' offset='0s' duration='90/30s'><mc-source angleID='x' srcEnable='video'/></mc-clip>"
               "</spine></sequence></project></event></library>",
         {{"a1", {{0, 900}}}, {"a2", {{0, 900}}}, {"m1", {{0, 90}}}},
         2},
        {"1.11",
         asset.arg("a1", "take one.mov") + asset.arg("a2", "take two.mov") + assetSrc.arg("a3", "gap.mov")
             + "</resources><library><event name='E'><project name='P111'><sequence format='r1'><spine>"
               "<audition offset='0s'><asset-clip ref='a1' offset='0s' duration='30/30s'/>"
               "<asset-clip ref='a2' offset='0s' duration='45/30s'/></audition>"
               "<gap offset='30/30s' duration='30/30s'><asset-clip ref='a3' lane='1' offset='5/30s' duration='10/30s'/></gap>"
               "</spine></sequence></project></event></library>",
         {{"a1", {{0, 30}}}, {"a2", {{0, 45}}}, {"a3", {{35, 45}}}},
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // Written into a bundle and analysed through it, as the report screen receives one.
        writeFile("Cut " + c.version + ".fcpxmld/Info.fcpxml", (head.arg(c.version) + c.body + "</fcpxml>\n").toUtf8());
        const QString bundle = homePath("Cut " + c.version + ".fcpxmld");
        const TimelineAnalysis::ReaderChoice choice = TimelineAnalysis::chooseReader(bundle);
        ASSERT_EQ(choice.format, TimelineAnalysis::TimelineFormat::FCPXML);
        FCPXMLTimelineParser parser(choice.path);
        const TimelineParseResult result = parser.parse();
        EXPECT_FALSE(parser.readError().has_value());
        EXPECT_EQ(result.fps, 30);
        EXPECT_EQ(result.files.size(), c.files);
        for (const TimelineFile &file : result.files)
            EXPECT_EQ(file.path, "file:///Volumes/Media/" + file.name);
        EXPECT_EQ(result.clipUsages, c.usages);
        EXPECT_EQ(parser.projectName(), "P" + QString(c.version).remove('.'));

        AnalysisContext context;
        context.readers = TimelineAnalysis::builtInReaders();
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(bundle, context);
        ASSERT_TRUE(outcome.result.has_value());
        EXPECT_EQ(outcome.result->timelineName, "P" + QString(c.version).remove('.') + " (Info.fcpxml)");
        EXPECT_EQ(outcome.result->disconnectedVolumes, QStringList{"Media"});
    }
}

// Shaped as an editor's 1.10 export: a connected clip, a secondary storyline and a title inside a
// primary clip that starts 100 s into its file, and a compound clip used from its tenth second.
TEST_F(FCPXMLTimelineParserTest, NestedClipsArePlacedOnTheProjectTimeline)
{
    const TimelineParseResult result = parse(
        "<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE fcpxml>\n<fcpxml version='1.10'>\n<resources>\n"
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
        "</spine></sequence></project></event></library>\n</fcpxml>\n");
    EXPECT_EQ(result.fps, 25);
    EXPECT_EQ(result.files.size(), 3);
    const QHash<QString, Usages> expected{{"r2", {{300, 325}, {0, 500}}}, {"r3", {{125, 200}, {250, 300}}},
                                          {"r4", {{500, 600}}}, {"r6", {{500, 600}}}};
    EXPECT_EQ(result.clipUsages, expected);
}

TEST_F(FCPXMLTimelineParserTest, DeepNestingAndOutsideEntitiesAreRefused)
{
    QString deep = "<fcpxml><resources><asset id='a' name='a.mov' src='file:///a.mov'/></resources>";
    for (int i = 0; i < 1000; ++i)
        deep += "<clip>";
    FCPXMLTimelineParser parser(writeFile("deep.fcpxml", deep.toUtf8()));
    const TimelineParseResult result = parser.parse();
    ASSERT_TRUE(parser.readError().has_value());
    EXPECT_EQ(parser.readError()->message.toStdString(), "deep.fcpxml is nested deeper than 512 levels (line 1)");
    EXPECT_EQ(result.files.size(), 1);

    const QString secret = writeFile("secret.txt", "SECRET");
    const TimelineParseResult entity = parse(
        "<!DOCTYPE fcpxml [<!ENTITY x SYSTEM 'file://" + secret + "'>]><fcpxml><resources>"
        "<asset id='a' name='&x;' src='file:///a.mov'/></resources></fcpxml>");
    for (const TimelineFile &file : entity.files)
        EXPECT_FALSE(file.name.contains("SECRET"));
}

} // namespace
