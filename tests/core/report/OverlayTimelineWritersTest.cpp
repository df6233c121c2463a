/*
 * Tests the two writers that lay attribution titles over a timeline, one for FCPXML and one for
 * Premiere's XML. Each test makes small lists of sources with frame ranges, generates one or both
 * documents and reads them back as text, through an XML parser or against golden files. The
 * captured lists are in document order, so one comparison checks the number, order and values of
 * the titles together. Many patterns depend on exact indentation or attribute order, so a change
 * to the layout of the output breaks them even where the XML means the same.
 */
#include "TempHome.h"
#include "TestPaths.h"

#include "core/base/Defaults.h"
#include "core/report/FCPXMLGenerator.h"
#include "core/report/PremiereXMLGenerator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

class OverlayTimelineWritersTest : public TempHomeTest
{
protected:
    // xmllint from libxml2-utils, when installed, as a second and stricter reader.
    void expectWellFormed(const QString &document, const char *what)
    {
        // The reader notices an error only when it gets there, so the whole document has to be
        // read. The loop also ends on broken input, because atEnd() turns true after an error.
        QXmlStreamReader reader(document);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << what << ": " << qPrintable(reader.errorString()) << " at line "
                                        << reader.lineNumber();

        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // Without the tool the second check is skipped and the test still passes on the first, so
        // a machine that has xmllint tests more.
        if (xmllint.isEmpty())
            return;
        // Each call writes to the same file name, which works because the process is waited for
        // before the next document is written.
        const QString path = writeFile(QStringLiteral("document.xml"), document.toUtf8());
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(lint.waitForFinished(30000)) << what;
        EXPECT_EQ(lint.exitCode(), 0) << what << ": " << lint.readAllStandardError().toStdString();
    }
};

// With an empty address no platform is known, so the credit begins with Source/, as in
// Source/early.
MatchedSource source(const QString &displayName, const QString &url, const QList<FrameRange> &appearances)
{
    MatchedSource s;
    s.displayName = displayName;
    s.sourceURL = url;
    s.timelineAppearances = appearances;
    return s;
}

// The identification method makes it a stock title, which is named without a platform: shot in
// FCPXML and Stock: shot in the Premiere document.
MatchedSource stockSource(const QString &displayName, const QList<FrameRange> &appearances)
{
    MatchedSource s = source(displayName, QString(), appearances);
    s.identifiedBy = IdentificationMethod::Stock;
    return s;
}

// Two sources and a stock clip that overlap, with every character XML reserves in the titles.
struct SmallAnalysis
{
    QList<MatchedSource> sources;
    QList<MatchedSource> stock;
};

SmallAnalysis smallAnalysis()
{
    OriginalSource film;
    film.keyType = QStringLiteral("video_id");
    film.sourceType = SourceCategory::FilmTV;
    film.title = QStringLiteral("The \"Keeper's\" Lantern");
    film.year = QStringLiteral("1997");
    film.studio = QStringLiteral("Grey & Co");
    // Frames 24 to 72 overlap the first source's 0 to 48, and the stock clip runs from 24 to 30,
    // so all three titles are on screen at once from frame 24.
    MatchedSource filmClip = source(QStringLiteral("@uploader"), QStringLiteral("https://www.youtube.com/watch?v=b"),
                                    {{24, 72}});
    filmClip.originalSource = film;
    return {{source(QStringLiteral("Tessa & <Roams>"), QStringLiteral("https://www.youtube.com/watch?v=a"),
                    {{0, 48}, {96, 120}}),
             filmClip},
            {stockSource(QStringLiteral("Northlight <Images>"), {{24, 30}})}};
}

// Uses ADD_FAILURE because the ASSERT macros need a function that returns void. After a failed
// open the result is empty, so the comparison in the caller fails too.
QByteArray fixture(const char *name)
{
    QFile file(TestPaths::fixtures() + QStringLiteral("/report/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// Returns the first group of each match in document order. A pattern therefore needs a group, and
// one that matches nothing gives an empty list, not an error.
QStringList captures(const QString &document, const char *pattern)
{
    QStringList found;
    auto it = QRegularExpression(QString::fromLatin1(pattern)).globalMatch(document);
    while (it.hasNext())
        found << it.next().captured(1);
    return found;
}

QString fcpxml(Defaults &settings, const QList<MatchedSource> &sources, const QList<MatchedSource> &stock = {}, qint64 fps = 24)
{
    return FCPXMLGenerator::generate(settings, sources, stock, fps, QStringLiteral("Cut"));
}

QString xmeml(Defaults &settings, const QList<MatchedSource> &sources, const QList<MatchedSource> &stock = {}, qint64 fps = 24)
{
    return PremiereXMLGenerator::generate(settings, sources, stock, fps, QStringLiteral("Cut"), 1920, 1080);
}

} // namespace

TEST_F(OverlayTimelineWritersTest, BothDocumentsMatchTheirGoldenFilesByteForByte)
{
    const SmallAnalysis analysis = smallAnalysis();
    // Holds all five characters that XML reserves, so the project name is tested for escaping as
    // well as the titles.
    const QString project = QStringLiteral("Tom & Jerry's <\"Cut\">");
    const QString fcp = FCPXMLGenerator::generate(settings(), analysis.sources, analysis.stock, 24, project);
    const QString premiere = PremiereXMLGenerator::generate(settings(), analysis.sources, analysis.stock, 24, project, 1920, 1080);
    // Both sides are compared as UTF-8 bytes, so white space counts and a deliberate change of the
    // output needs new golden files.
    EXPECT_EQ(fcp.toUtf8().toStdString(), fixture("overlay-titles.fcpxml").toStdString());
    EXPECT_EQ(premiere.toUtf8().toStdString(), fixture("overlay-titles.xml").toStdString());
    expectWellFormed(fcp, "fcpxml");
    expectWellFormed(premiere, "xmeml");
}

TEST_F(OverlayTimelineWritersTest, AnyTitleTextGivesAWellFormedDocument)
{
    // Mixes text that must survive, such as an &amp; that has to be escaped once more, with what
    // XML 1.0 forbids: control characters, U+FFFE, U+FFFF and single halves of a surrogate pair.
    // The emoji near the end is a complete pair and must stay, so surrogates cannot simply be
    // removed one by one.
    const QString hostile = QStringLiteral("a&amp; <b>\"c\" 'd' ]]> \x01\x08\x0b\x0c\x1f e\tf\ng\rh ")
        + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("i ") + QChar(0xDC00)
        + QStringLiteral("\U0001F3AC j");
    // The same text also serves as the stock title and the project name, so each place where a
    // writer inserts text is tried.
    const QList<MatchedSource> sources = {source(hostile, QStringLiteral("https://vimeo.com/1"), {{0, 10}})};
    const QList<MatchedSource> stock = {stockSource(hostile, {{5, 20}})};

    const QString fcp = FCPXMLGenerator::generate(settings(), sources, stock, 25, hostile);
    const QString premiere = PremiereXMLGenerator::generate(settings(), sources, stock, 25, hostile, 1920, 1080);
    expectWellFormed(fcp, "fcpxml");
    expectWellFormed(premiere, "xmeml");

    // What XML can hold arrives as written; what it cannot is left out.
    const QString kept = QStringLiteral("a&amp; <b>\"c\" 'd' ]]>  e\tf\ng\rh i \U0001F3AC j");
    QXmlStreamReader reader(premiere);
    QStringList names;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("name"))
            names << reader.readElementText();
    }
    ASSERT_GE(names.size(), 3);
    // An XML reader turns a bare carriage return into a line feed, so the expected text needs the
    // same change: g\rh is read back as g\nh.
    EXPECT_EQ(names.at(0), QStringLiteral("%1 - Attributions").arg(kept).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    EXPECT_EQ(names.at(1), QString(QStringLiteral("Vimeo/") + kept).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

// A title takes the lowest lane whose last title has ended at or before its own start. In the last
// case 0 to 100, 0 to 10 and 0 to 100 fill lanes 1, 2 and 3; the title from 20 to 30 then finds
// lane 2 free since frame 10 and does not open a fourth.
TEST_F(OverlayTimelineWritersTest, TitlesTakeTheFirstFreeLane)
{
    struct Case
    {
        const char *what;
        QList<QList<FrameRange>> appearances; // one source per list
        // Follows the order in which titles are written, not the order of the sources: in the
        // third case the last entry belongs to the second range of the first source.
        QStringList lanes;                    // in start order
    };
    const QList<Case> cases = {
        {"equal starts", {{{10, 20}}, {{10, 30}}}, {QStringLiteral("1"), QStringLiteral("2")}},
        {"a title starting where another ends shares its lane", {{{0, 10}}, {{10, 20}}}, {QStringLiteral("1"), QStringLiteral("1")}},
        {"three overlapping, then a later one back on lane 1", {{{0, 30}, {40, 50}}, {{5, 35}}, {{10, 38}}},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}},
        {"a freed middle lane is taken before a new one", {{{0, 100}}, {{0, 10}}, {{0, 100}}, {{20, 30}}},
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2")}},
    };
    for (const Case &c : cases) {
        QList<MatchedSource> sources;
        for (const QList<FrameRange> &ranges : c.appearances)
            sources << source(QStringLiteral("s"), QString(), ranges);
        EXPECT_EQ(captures(fcpxml(settings(), sources), R"re(lane="(\d+)")re"), c.lanes) << c.what;
    }
}

TEST_F(OverlayTimelineWritersTest, TitlesInStartOrderWithTheirTimes)
{
    // Covers three rules at once: sources are given out of order, one has no range and must give
    // no title, and one range is written end first, from 70 to 65.
    const QList<MatchedSource> sources = {
        source(QStringLiteral("late"), QString(), {{50, 60}}),
        source(QStringLiteral("none"), QString(), {}),
        source(QStringLiteral("early"), QString(), {{10, 20}, {70, 65}}),
    };
    const QList<MatchedSource> stock = {stockSource(QStringLiteral("shot"), {{10, 12}})};

    const QString fcp = fcpxml(settings(), sources, stock, 30);
    // Two titles start at frame 10, and the source comes before the stock clip. The last title is
    // the second range of early, placed by its own start and not next to the first.
    EXPECT_EQ(captures(fcp, R"re(<title name="([^"]*)")re"),
              QStringList({QStringLiteral("Source/early"), QStringLiteral("shot"), QStringLiteral("Source/late"), QStringLiteral("Source/early")}));
    // A range written end first is laid from its smaller frame: never a negative duration.
    EXPECT_EQ(captures(fcp, R"re( offset="(\d+/\d+s)" ref)re"),
              QStringList({QStringLiteral("1000/3000s"), QStringLiteral("1000/3000s"), QStringLiteral("5000/3000s"), QStringLiteral("6500/3000s")}));
    // Times are frames times 100 over the rate times 100: at 30 frames a second 10 frames are
    // 1000/3000s, 2 frames 200/3000s and the reversed range's 5 frames 500/3000s.
    EXPECT_EQ(captures(fcp, R"re(ref="r2" duration="(-?\d+/\d+s)")re"),
              QStringList({QStringLiteral("1000/3000s"), QStringLiteral("200/3000s"), QStringLiteral("1000/3000s"), QStringLiteral("500/3000s")}));
    EXPECT_EQ(captures(fcp, R"re(<text-style ref="(ts\d+)")re"), QStringList({QStringLiteral("ts1"), QStringLiteral("ts2"), QStringLiteral("ts3"), QStringLiteral("ts4")}));
    // The sequence lasts until the latest end, frame 70, which is the first number of the reversed
    // range.
    EXPECT_EQ(captures(fcp, R"re(<sequence [^>]*duration="([^"]+)")re"), QStringList({QStringLiteral("7000/3000s")}));

    const QString premiere = xmeml(settings(), sources, stock, 30);
    EXPECT_EQ(captures(premiere, R"re(<generatoritem id="([^"]+)")re"), QStringList({QStringLiteral("gen-1"), QStringLiteral("gen-2"), QStringLiteral("gen-3"), QStringLiteral("gen-4")}));
    // The indentation of exactly 24 spaces picks the names of the clips and passes over other name
    // elements; (?m) lets the pattern match at the start of each line.
    EXPECT_EQ(captures(premiere, R"re((?m)^ {24}<name>([^<]*)</name>)re"),
              QStringList({QStringLiteral("Source/early"), QStringLiteral("Stock: shot"), QStringLiteral("Source/late"), QStringLiteral("Source/early")}));
    EXPECT_EQ(captures(premiere, R"re(<start>(-?\d+)</start>)re"), QStringList({QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("50"), QStringLiteral("65")}));
    // The out point is the length of the title and not a place on the timeline: 20 - 10 gives 10,
    // and 12 - 10 gives 2.
    EXPECT_EQ(captures(premiere, R"re(<out>(-?\d+)</out>)re"), QStringList({QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("5")}));
    EXPECT_EQ(captures(premiere, R"re(<end>(-?\d+)</end>)re"), QStringList({QStringLiteral("20"), QStringLiteral("12"), QStringLiteral("60"), QStringLiteral("70")}));
    // The same for all four titles, although their lengths differ: this value does not follow the
    // range.
    EXPECT_EQ(captures(premiere, R"re((?m)^ {24}<duration>(\d+)</duration>)re"),
              QStringList({QStringLiteral("216000"), QStringLiteral("216000"), QStringLiteral("216000"), QStringLiteral("216000")}));
    // Eight spaces select the duration of the sequence, here a plain frame count of 70.
    EXPECT_EQ(captures(premiere, R"re((?m)^ {8}<duration>(\d+)</duration>)re"), QStringList({QStringLiteral("70")}));
}

// An absurd rate counts as 24, and the largest frame numbers and spans stay defined and readable.
TEST_F(OverlayTimelineWritersTest, AbsurdRatesAndFrameNumbers)
{
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    // Only the first range is expected as a title. The spans of the other two, from the smallest
    // number to the largest and from the smallest to 5, do not fit in 64 bits, so they are left
    // out.
    const QList<MatchedSource> sources = {source(QStringLiteral("far"), QString(), {{most - 10, most}, {least, most}}),
                                          source(QStringLiteral("back"), QString(), {{5, least}})};
    // One rate is far too large, one is just above a thousand and one is negative; each must give
    // the same document values as 24.
    for (const qint64 fps : {most, qint64(1001), qint64(-3)}) {
        SCOPED_TRACE(fps);
        const QString fcp = fcpxml(settings(), sources, {}, fps);
        EXPECT_EQ(captures(fcp, R"re(frameDuration="([^"]+)")re"), QStringList(QStringLiteral("100/2400s")));
        // Multiplying this start by 100 would overflow, so the offset is written over 24. The
        // duration of 10 frames is small enough and keeps the usual form, 1000/2400s.
        EXPECT_EQ(captures(fcp, R"re( offset="(-?\d+/\d+s)" ref)re"),
                  QStringList({QString::number(most - 10) + QStringLiteral("/24s")}));
        EXPECT_EQ(captures(fcp, R"re(ref="r2" duration="(-?\d+/\d+s)")re"), QStringList({QStringLiteral("1000/2400s")}));
        expectWellFormed(fcp, "fcpxml");
        const QString premiere = xmeml(settings(), sources, {}, fps);
        EXPECT_EQ(captures(premiere, R"re(<timebase>(\d+)</timebase>)re").first(), QStringLiteral("24"));
        EXPECT_EQ(captures(premiere, R"re(<out>(-?\d+)</out>)re"), QStringList({QStringLiteral("10")}));
        expectWellFormed(premiere, "xmeml");
    }
}

TEST_F(OverlayTimelineWritersTest, EmptyAnalysis)
{
    const QString fcp = fcpxml(settings(), {});
    // The pattern is case sensitive, so frameDuration does not match. The two durations left are
    // both zero and still use the scale of the rate.
    EXPECT_EQ(captures(fcp, R"re(duration="([^"]+)")re"), QStringList({QStringLiteral("0/2400s"), QStringLiteral("0/2400s")}));
    // The empty line stands where the titles would be; the text around them is written even when
    // there are none.
    EXPECT_TRUE(fcp.contains(QStringLiteral("start=\"0s\">\n\n                        </gap>"))) << qPrintable(fcp);
    EXPECT_FALSE(fcp.endsWith(QLatin1Char('\n')));

    const QString premiere = xmeml(settings(), {});
    // Without titles this document gets a length of 1440 frames, where the other one says zero.
    EXPECT_TRUE(premiere.contains(QStringLiteral("        <duration>1440</duration>\n")));
    EXPECT_TRUE(premiere.contains(QStringLiteral("<track>\n\n                    <enabled>TRUE</enabled>")))
        << qPrintable(premiere);
    EXPECT_FALSE(premiere.endsWith(QLatin1Char('\n')));
    expectWellFormed(fcp, "fcpxml");
    expectWellFormed(premiere, "xmeml");
}

TEST_F(OverlayTimelineWritersTest, RatesNameTheirFormatAndNtscFlag)
{
    struct Case
    {
        qint64 fps;
        const char *formatName;
        const char *frameDuration;
        const char *ntsc;
    };
    // The flag is TRUE for 24, 30 and 60 only. The format name repeats the rate except for 24,
    // which is named 2398 although its frame duration stays 100/2400s; 48 shows that other rates
    // simply use their number.
    const QList<Case> cases = {
        {24, "FFVideoFormat1080p2398", "100/2400s", "TRUE"},
        {25, "FFVideoFormat1080p25", "100/2500s", "FALSE"},
        {30, "FFVideoFormat1080p30", "100/3000s", "TRUE"},
        {50, "FFVideoFormat1080p50", "100/5000s", "FALSE"},
        {60, "FFVideoFormat1080p60", "100/6000s", "TRUE"},
        {48, "FFVideoFormat1080p48", "100/4800s", "FALSE"},
    };
    // A title of a single frame is enough, and it is needed: without it the document would lack
    // the rate block of a clip.
    const QList<MatchedSource> one = {source(QStringLiteral("s"), QString(), {{0, 1}})};
    for (const Case &c : cases) {
        const QString fcp = fcpxml(settings(), one, {}, c.fps);
        EXPECT_EQ(captures(fcp, R"re(<format id="r1" name="([^"]+)")re"), QStringList(QString::fromLatin1(c.formatName)))
            << c.fps;
        EXPECT_EQ(captures(fcp, R"re(frameDuration="([^"]+)")re"), QStringList(QString::fromLatin1(c.frameDuration)))
            << c.fps;
        // The timecode format is NDF at each rate, also where the Premiere document sets the NTSC
        // flag.
        EXPECT_EQ(captures(fcp, R"re(tcFormat="([^"]+)")re"), QStringList(QStringLiteral("NDF"))) << c.fps;

        const QString premiere = xmeml(settings(), one, {}, c.fps);
        const QString flag = QString::fromLatin1(c.ntsc);
        // The rate is written in three places, and all of them must agree on the flag and on the
        // timebase checked below.
        EXPECT_EQ(captures(premiere, R"re(<ntsc>(\w+)</ntsc>)re"), QStringList({flag, flag, flag})) << c.fps;
        EXPECT_EQ(captures(premiere, R"re(<timebase>(\d+)</timebase>)re"),
                  QStringList(3, QString::number(c.fps))) << c.fps;
    }
}
