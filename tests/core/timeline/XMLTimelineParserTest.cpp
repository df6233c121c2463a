/*
 * Tests how the XML reader turns an edit document into files, played frame ranges and a rate.
 * Well-formed cases run from one parameter table through a single test that writes the document to
 * the temporary home, parses it and compares all three parts. The remaining tests cover broken,
 * over-expanding and deeply nested input, multicam windows, and files listed twice. In each,
 * parse() runs before readError() is asked, and an error does not discard what was read: the
 * result keeps whatever ended before the break.
 */
#include "TempHome.h"
#include "Xmeml.h"

#include "core/timeline/XMLTimelineParser.h"

#include <QFile>

#include <algorithm>

namespace {

struct ParseCase
{
    // Also the test's name in the report, through the lambda at the end of the table, so it must
    // be unique and hold only letters, digits and underscores.
    const char *name;
    QString document;
    QList<TimelineFile> files;                        // any order
    // Frame ranges by file id, compared in order within a file. The end is not checked against the
    // start: in the integer case the texts 3, with white space around it, and -0 give the range 3
    // to 0, while 1.5 and a number past 64 bits drop their clip item's range.
    QHash<QString, QList<FrameRange>> clipUsages;
    // Matches the rate the parser falls back to when the document gives no usable timebase. A
    // timebase of 0 isn't usable: that case expects 25, found later in the file's own definition.
    qint64 fps = 24;
};

// GoogleTest looks this up by the argument's type and would print the struct as raw bytes without
// it.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Works on its own copy, so a parser result can be passed while it is const. Only the order of
// files is evened out; ranges keep theirs.
QList<TimelineFile> sortedById(QList<TimelineFile> files)
{
    std::sort(files.begin(), files.end(), [](const TimelineFile &a, const TimelineFile &b) { return a.id < b.id; });
    return files;
}

class XMLTimelineParserCases : public TempHomeTest, public ::testing::WithParamInterface<ParseCase>
{
};

using namespace Xmeml;

TEST_P(XMLTimelineParserCases, ReadsFilesUsagesAndRate)
{
    const ParseCase &c = GetParam();
    XMLTimelineParser parser(writeFile(QStringLiteral("cut.xml"), c.document.toUtf8()));
    const TimelineParseResult result = parser.parse();
    // The message is only evaluated when the check fails, so the empty optional isn't read on
    // success.
    EXPECT_FALSE(parser.readError().has_value()) << parser.readError()->message.toStdString();
    EXPECT_EQ(sortedById(result.files), sortedById(c.files));
    // For the nested sequence this pins the sum of both places: the outer clip item starts at 100,
    // so inner items at 0 to 60 and 60 to 90 become 100 to 160 and 160 to 190. The outer item's
    // own file, nest.mov, gets no range because its nested sequence plays in its stead.
    EXPECT_EQ(result.clipUsages, c.clipUsages);
    EXPECT_EQ(result.fps, c.fps);
}

const QString kA = QStringLiteral("file-a");
const QString kB = QStringLiteral("file-b");

// In the case of edges under transitions, -1 marks an edge the clip item doesn't state. The first
// clip ends where the transition 40 to 60 ends, at 60; the second starts at that one's 40 and ends
// at the next one's 110. file-c has no transition after it, so it runs its length of 30 from 150
// to 180. file-d opens another track, so no earlier transition counts and its length of 20 puts
// its start at 20, back from 40.
INSTANTIATE_TEST_SUITE_P(
    Documents, XMLTimelineParserCases,
    ::testing::Values(
        ParseCase{"NtscRateReadsAsItsTimebase", document(rate(30, true), {clipItem(0, 50, fileDefinition(kA, QStringLiteral("a.mp4")))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}, {{kA, {{0, 50}}}}, 30},
        ParseCase{"NoTimebaseIs24", document(QString(), {clipItem(0, 50, fileReference(kA))}), {}, {{kA, {{0, 50}}}}, 24},
        // The sequence's zero rate is passed over; the file's own rate further down is taken.
        ParseCase{"ZeroTimebasePassedOverForALaterOne",
                  document(QStringLiteral("<timebase>0</timebase>"), {clipItem(0, 5, fileDefinition(kA, QStringLiteral("a.mp4")))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}, {{kA, {{0, 5}}}}, 25},
        ParseCase{"DefinedOnceReferredToLater",
                  document(rate(24), {clipItem(0, 10, fileDefinition(kA, QStringLiteral("a.mp4"))), clipItem(20, 30, fileReference(kA)),
                                      clipItem(40, 50, fileReference(kA))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}, {{kA, {{0, 10}, {20, 30}, {40, 50}}}}, 24},
        // Without a transition beside it, a clip's edge under one comes from its in and out points.
        ParseCase{"TransitionEdgeWithoutTransitionFromInAndOut",
                  document(rate(24), {clipItem(-1, 30, fileDefinition(kA, QStringLiteral("a.mp4")))}), {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}},
                  {{kA, {{20, 30}}}}, 24},
        // Edges under cross dissolves: from the transition before (its start) and after (its end),
        // a clip between two, and the last clip of a track and of another track from their lengths.
        ParseCase{"ClipEdgesUnderTransitionsComeFromThem",
                  document(rate(25), {clipItem(0, -1, 0, 60, fileDefinition(kA, QStringLiteral("a.mp4"))), transitionItem(40, 60),
                                      clipItem(-1, -1, 100, 160, fileDefinition(kB, QStringLiteral("b.mp4"))), transitionItem(90, 110),
                                      clipItem(-1, 150, 200, 260, fileReference(kA)),
                                      clipItem(150, -1, 0, 30, fileDefinition(QStringLiteral("file-c"), QStringLiteral("c.mp4"))),
                                      QStringLiteral("</track><track>"),
                                      clipItem(-1, 40, 10, 30, fileDefinition(QStringLiteral("file-d"), QStringLiteral("d.mp4")))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}, {kB, QStringLiteral("b.mp4"), QStringLiteral("")}, {QStringLiteral("file-c"), QStringLiteral("c.mp4"), QStringLiteral("")}, {QStringLiteral("file-d"), QStringLiteral("d.mp4"), QStringLiteral("")}},
                  {{kA, {{0, 60}, {90, 150}}}, {kB, {{40, 110}}}, {QStringLiteral("file-c"), {{150, 180}}}, {QStringLiteral("file-d"), {{20, 40}}}},
                  25},
        ParseCase{"StartOrEndThatIsNoIntegerDropsTheUsage",
                  document(rate(24), {clipItem(QStringLiteral("1.5"), QStringLiteral("9"), fileDefinition(kA, QStringLiteral("a.mp4"))),
                                      clipItem(QStringLiteral("+7"), QStringLiteral("99999999999999999999"), fileReference(kA)),
                                      clipItem(QStringLiteral(" 3\n"), QStringLiteral("-0"), fileReference(kA))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}, {{kA, {{3, 0}}}}, 24},
        ParseCase{"PercentEscapesDecodedSchemeAndHostKept",
                  document(rate(24), {clipItem(0, 1, fileDefinition(kA, QStringLiteral("my clip+1.mp4"),
                                                                     QStringLiteral("file://localhost/Volumes/Media/my%20clip+1%C3%A9.mp4")))}),
                  {{kA, QStringLiteral("my clip+1.mp4"), QStringLiteral("file://localhost/Volumes/Media/my clip+1\u00e9.mp4")}},
                  {{kA, {{0, 1}}}}, 24},
        ParseCase{"MalformedEscapeKeptAsWritten",
                  document(rate(24), {clipItem(0, 1, fileDefinition(kA, QStringLiteral("a.mp4"), QStringLiteral("file:///a%2.mp4")))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("file:///a%2.mp4")}}, {{kA, {{0, 1}}}}, 24},
        ParseCase{"LaterFullDefinitionWins",
                  document(rate(24), {clipItem(0, 1, fileDefinition(kA, QStringLiteral("first.mp4"))),
                                      clipItem(2, 3, fileDefinition(kA, QStringLiteral("second.mp4")))}),
                  {{kA, QStringLiteral("second.mp4"), QStringLiteral("")}}, {{kA, {{0, 1}, {2, 3}}}}, 24},
        ParseCase{"EmptyNameGivesNoFileButUsagesStay",
                  document(rate(24), {clipItem(0, 1, QStringLiteral("<file id=\"file-a\"><name></name></file>")),
                                      clipItem(5, 6, fileReference(kA))}),
                  {}, {{kA, {{0, 1}, {5, 6}}}}, 24},
        ParseCase{"FileNestedDeeperThanTheClipGivesNoUsage",
                  document(rate(24), {clipItem(0, 1, QStringLiteral("<link>%1</link>").arg(fileDefinition(kA, QStringLiteral("a.mp4"))))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}, {}, 24},
        ParseCase{"OnlyDirectNameAndPathurlOfTheFileCount",
                  document(rate(24), {clipItem(0, 1, QStringLiteral("<file id=\"file-a\"><name>a.mp4</name>"
                                                                     "<media><name>audio</name><pathurl>x</pathurl></media></file>"))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}, {{kA, {{0, 1}}}}, 24},
        // An outer clip item holding a nested sequence: the inner clip items play through it, at
        // its start plus their place.
        ParseCase{"NestedSequencePlaysThroughItsClipItem",
                  document(rate(24),
                           {QStringLiteral("<clipitem id=\"outer\"><start>100</start><end>400</end>%1"
                                           "<sequence id=\"nested\"><media><video><track>%2%3</track></video></media>"
                                           "</sequence></clipitem>")
                                .arg(fileDefinition(kB, QStringLiteral("nest.mov")), clipItem(0, 60, fileDefinition(kA, QStringLiteral("a.mp4"))),
                                     clipItem(60, 90, fileReference(kA)))}),
                  {{kA, QStringLiteral("a.mp4"), QStringLiteral("")}, {kB, QStringLiteral("nest.mov"), QStringLiteral("")}}, {{kA, {{100, 160}, {160, 190}}}}, 24}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

class XMLTimelineParserErrors : public TempHomeTest
{
};

TEST_F(XMLTimelineParserErrors, ATruncatedDocumentKeepsWhatEndedBeforeTheBreak)
{
    const QString whole = document(rate(25), {clipItem(0, 10, fileDefinition(kA, QStringLiteral("a.mp4"))),
                                              clipItem(10, 20, fileDefinition(kB, QStringLiteral("b.mp4")))});
    // Cut inside the second clip item's file definition.
    const QString cut = whole.left(whole.indexOf(QStringLiteral("b.mp4")));
    XMLTimelineParser parser(writeFile(QStringLiteral("cut.xml"), cut.toUtf8()));
    const TimelineParseResult result = parser.parse();
    // The second definition never closed, so neither the file nor its clip item's range is
    // reported.
    EXPECT_EQ(result.files, (QList<TimelineFile>{{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}));
    EXPECT_EQ(result.clipUsages, (QHash<QString, QList<FrameRange>>{{kA, {{0, 10}}}}));
    EXPECT_EQ(result.fps, 25);
    ASSERT_TRUE(parser.readError().has_value());
    // The break is at the end of the text, so its line is the number of line breaks before it plus
    // one. The column is only checked to be above 0.
    EXPECT_EQ(parser.readError()->line, cut.count(u'\n') + 1);
    EXPECT_GT(parser.readError()->column, 0);
    EXPECT_EQ(parser.readError()->message,
              QStringLiteral("cut.xml is not well-formed xml (line %1, column %2)")
                  .arg(parser.readError()->line)
                  .arg(parser.readError()->column));
}

TEST_F(XMLTimelineParserErrors, PlainTextAndMissingFilesGiveAnEmptyResultAndAnError)
{
    XMLTimelineParser text(writeFile(QStringLiteral("notes.txt"), "SESSION NOTES\nnothing here\n"));
    TimelineParseResult result = text.parse();
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_TRUE(result.clipUsages.isEmpty());
    EXPECT_EQ(result.fps, 24);
    ASSERT_TRUE(text.readError().has_value());
    EXPECT_EQ(text.readError()->message, QStringLiteral("notes.txt is not well-formed xml (line 1, column 1)"));

    // Never created, so the failure comes from opening and is worded differently from broken XML;
    // the message gives the name without the folder.
    XMLTimelineParser missing(homePath(QStringLiteral("gone.xml")));
    result = missing.parse();
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_EQ(result.fps, 24);
    ASSERT_TRUE(missing.readError().has_value());
    EXPECT_EQ(missing.readError()->message, QStringLiteral("can't open gone.xml"));
}

TEST_F(XMLTimelineParserErrors, ExternalEntitiesReadNothingAndExpansionIsBounded)
{
    const QString secret = writeFile(QStringLiteral("secret.txt"), "TOPSECRET");
    const QString external = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [<!ENTITY leak SYSTEM \"file://%1\">]>\n"
        "<xmeml><sequence><rate><timebase>30</timebase></rate>"
        "<clipitem><start>0</start><end>9</end><file id=\"f\"><name>a&leak;.mp4</name>"
        "<pathurl>file:///x/&leak;</pathurl></file></clipitem></sequence></xmeml>\n")
                                 .arg(secret);
    XMLTimelineParser parser(writeFile(QStringLiteral("external.xml"), external.toUtf8()));
    const TimelineParseResult result = parser.parse();
    // Holds whether or not the parser reports the file, since what counts is that no text from
    // outside gets in.
    for (const TimelineFile &file : result.files) {
        EXPECT_FALSE(file.name.contains(QStringLiteral("TOPSECRET")));
        EXPECT_FALSE(file.path.contains(QStringLiteral("TOPSECRET")));
    }
    // 30 and not the default 24 shows that the document was read up to the sequence's rate.
    EXPECT_EQ(result.fps, 30);

    // A thousand-fold nesting of entities stops at the reader's expansion limit with an error.
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE xmeml [<!ENTITY l0 \"ha\">");
    // Each entity repeats the one before it ten times, so l1 is ten ha, l2 a hundred, and l9 would
    // be a thousand million, two thousand million characters.
    for (int i = 1; i <= 9; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]>\n<xmeml><file id=\"f\"><name>&l9;</name></file></xmeml>\n");
    XMLTimelineParser bomb(writeFile(QStringLiteral("laughs.xml"), laughs.toUtf8()));
    const TimelineParseResult bombed = bomb.parse();
    EXPECT_TRUE(bombed.files.isEmpty());
    EXPECT_TRUE(bomb.readError().has_value());
}

// A file of nothing but opening tags once grew the reader's state with every one: it stops where
// the FCPXML reader does, keeping what ended before.
TEST_F(XMLTimelineParserErrors, NestingPastTheLimitEndsTheRead)
{
    QString deep = document(rate(25), {clipItem(0, 10, fileDefinition(kA, QStringLiteral("a.mp4")))});
    // The root is left open so that the added tags nest inside it; after its end they would be a
    // well-formedness error instead of a depth error.
    deep.truncate(deep.lastIndexOf(QStringLiteral("</xmeml>")));
    deep += QStringLiteral("<clipitem>").repeated(2000);
    XMLTimelineParser parser(writeFile(QStringLiteral("deep.xml"), deep.toUtf8()));
    const TimelineParseResult result = parser.parse();
    ASSERT_TRUE(parser.readError().has_value());
    // The added tags hold no line break, so the error falls on the last line wherever in the run
    // of tags the limit is reached.
    EXPECT_EQ(parser.readError()->message.toStdString(),
              QStringLiteral("deep.xml is nested deeper than 512 levels (line %1)").arg(deep.count(u'\n') + 1).toStdString());
    EXPECT_EQ(result.files, (QList<TimelineFile>{{kA, QStringLiteral("a.mp4"), QStringLiteral("")}}));
    EXPECT_EQ(result.clipUsages, (QHash<QString, QList<FrameRange>>{{kA, {{0, 10}}}}));
}

// A 23.976 edit with a multicam clip as Premiere exports it: the multicam source is a nested
// sequence, one track per angle, shown from its frame 500 to 620 at the edit's frame 100. Cam 1
// plays throughout, Cam 2's track is switched off, Cam 3 starts after the window and Cam 4 ends
// inside it; a sequence that is only defined plays nothing.
TEST_F(XMLTimelineParserErrors, AMulticamNestedSequencePlaysOnlyThroughItsWindow)
{
    // Builds one angle as a track with a single clip item, whose in and out equal its start and
    // end. The track's own enabled flag comes after the clip item, so it is only known once the
    // item has been read; the item's own flag stays TRUE even on a track that is off.
    const auto angle = [](const QString &id, qint64 start, qint64 end, bool enabled) {
        // The last two values go in together, in one pass, so a percent sign in the file
        // definition isn't taken for a place marker.
        return QStringLiteral("<track><clipitem id=\"%1-item\"><name>%1</name><enabled>TRUE</enabled><duration>5000</duration>"
                              "<rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate><start>%2</start><end>%3</end>"
                              "<in>%2</in><out>%3</out>%4</clipitem><enabled>%5</enabled><locked>FALSE</locked></track>")
            .arg(id)
            .arg(start)
            .arg(end)
            .arg(fileDefinition(id, id + QStringLiteral(".mov"), QStringLiteral("file://localhost/Volumes/Shoot/") + id + QStringLiteral(".mov")),
                 enabled ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    };
    // The window is as long as the place it fills, 620 - 500 = 220 - 100 = 120 frames, so the
    // source runs at its own speed.
    const QString multicam =
        QStringLiteral("<clipitem id=\"mc\"><name>Concert MC</name><enabled>TRUE</enabled><duration>5000</duration>"
                       "<rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate><start>100</start><end>220</end>"
                       "<in>500</in><out>620</out><sequence id=\"mc-source\"><name>Concert MC</name><duration>5000</duration>"
                       "<rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate><media><video>%1%2%3%4</video></media>"
                       "</sequence></clipitem>")
            .arg(angle(QStringLiteral("cam1"), 0, 2000, true), angle(QStringLiteral("cam2"), 0, 2000, false), angle(QStringLiteral("cam3"), 700, 2000, true),
                 angle(QStringLiteral("cam4"), 400, 560, true));
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"4\">\n"
                       "<sequence id=\"main\"><name>Edit</name><duration>400</duration>"
                       "<rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>"
                       "<timecode><rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate><string>00:00:00:00</string>"
                       "<frame>0</frame><displayformat>NDF</displayformat></timecode>\n"
                       "<media><video><track>%1</track></video></media></sequence>\n"
                       "<sequence id=\"unused\"><name>Alt</name><rate><timebase>24</timebase><ntsc>TRUE</ntsc></rate>"
                       "<media><video><track>%2</track></video></media></sequence>\n</xmeml>\n")
            .arg(multicam, clipItem(0, 50, fileDefinition(QStringLiteral("spare"), QStringLiteral("spare.mov"))));
    XMLTimelineParser parser(writeFile(QStringLiteral("multicam.xml"), xml.toUtf8()));
    const TimelineParseResult result = parser.parse();
    EXPECT_FALSE(parser.readError().has_value());
    // A source frame n lands at n - 500 + 100. cam1 is cut to the window, 500 to 620, and gives
    // 100 to 220; cam4 shows 500 to 560 and gives 100 to 160. cam3 starts at 700, past the window,
    // and cam2's track is off.
    const QHash<QString, QList<FrameRange>> expected{{QStringLiteral("cam1"), {{100, 220}}}, {QStringLiteral("cam4"), {{100, 160}}}};
    EXPECT_EQ(result.clipUsages, expected);
    // The four angles and spare.mov: being defined is enough to be listed.
    EXPECT_EQ(result.files.size(), 5);
    EXPECT_EQ(result.fps, 24);
    // A timebase of 24 with the NTSC flag means 24000/1001, about 23.976; fps keeps the plain 24.
    EXPECT_EQ(result.rate, (FrameRate{24000, 1001, false}));
}

// The timebase with its NTSC flag, and drop-frame where the sequence's timecode says so; the same
// file under two ids is one file.
TEST_F(XMLTimelineParserErrors, RatesAndFilesAreWhatTheSequenceSays)
{
    // Both definitions are filled in by one call, so the %20 in the first path isn't mistaken for
    // a place marker when the second goes in.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE xmeml>\n<xmeml version=\"5\">\n"
        "<sequence id=\"main\"><name>Edit</name><rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate>"
        "<timecode><rate><timebase>30</timebase><ntsc>TRUE</ntsc></rate><string>01:00:00;00</string>"
        "<frame>107892</frame><displayformat>DF</displayformat></timecode>"
        "<media><video><track>%1%2</track></video></media></sequence>\n</xmeml>\n")
                            .arg(clipItem(0, 30, fileDefinition(kA, QStringLiteral("a.mov"), QStringLiteral("file://localhost/Volumes/M/a%20b.mov"))),
                                 clipItem(30, 60, fileDefinition(kB, QStringLiteral("a.mov"), QStringLiteral("file:///Volumes/M/a%20b.mov"))));
    XMLTimelineParser parser(writeFile(QStringLiteral("df.xml"), xml.toUtf8()));
    const TimelineParseResult result = parser.parse();
    EXPECT_EQ(result.fps, 30);
    EXPECT_EQ(result.rate, (FrameRate{30000, 1001, true}));
    // The two paths differ only in the localhost host, which names the same local file as an empty
    // host. The first id and path are kept, with the escape decoded.
    EXPECT_EQ(result.files, (QList<TimelineFile>{{kA, QStringLiteral("a.mov"), QStringLiteral("file://localhost/Volumes/M/a b.mov")}}));
    // The second clip item's range moves to the first id, so no usage is left under file-b.
    EXPECT_EQ(result.clipUsages, (QHash<QString, QList<FrameRange>>{{kA, {{0, 30}, {30, 60}}}}));
}

} // namespace
