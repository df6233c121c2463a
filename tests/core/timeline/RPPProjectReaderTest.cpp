/*
 * Checks how REAPER project text becomes files and frame ranges, and how the whole analysis copes
 * with broken or oversized timelines. The first tests build small projects from text helpers and
 * read them in memory, so expected frames follow from seconds times the project's rate. The later
 * ones write files under a temporary home and go through the file reader or the full analysis,
 * where a read error and a usable result can come together. The size tests take their limits from
 * the readers' own constants, so the inputs follow when a limit changes.
 */
#include "TempHome.h"

#include "core/timeline/RPPProjectReader.h"
#include "core/timeline/TimelineAnalysis.h"
#include "core/timeline/TimelineXmlRead.h"

namespace {

using Usages = QList<FrameRange>;

// Drops the incomplete flag; a test that checks that flag calls RPPProjectReader::read itself.
TimelineParseResult read(const QString &text)
{
    return RPPProjectReader::read(text).parsed;
}

// The lines passed in must end with a newline, or the closing ">" would join the last of them and
// the item would stay open.
QString item(const QString &lines)
{
    return QStringLiteral("  <ITEM\n") + lines + QStringLiteral("  >\n");
}

// The default TIMEMODE line sets 24 frames a second, so an item at 2.5 seconds starts at frame 60.
// The body follows the same newline rule as in item().
QString project(const QString &body, const QString &timemode = QStringLiteral("TIMEMODE 1 5 -1 24 0 0 -1"))
{
    return QStringLiteral("<REAPER_PROJECT 0.1 \"7.0/linux-x86_64\" 1700000000\n  ") + timemode + QStringLiteral("\n  <TRACK\n") + body + QStringLiteral("  >\n>\n");
}

TEST(RPPProjectReader, FrameRate)
{
    // A rate that is missing or zero falls back to 24. In "TIMEMODE 0 5 30" the 30 is only the
    // fourth field, so it is not taken as the rate, while a run of spaces, as in "0 5  -1  30",
    // counts as one separator.
    const struct
    {
        QString text;
        qint64 fps;
    } cases[] = {
        {QStringLiteral("<REAPER_PROJECT\n>\n"), 24},
        // The rate is the fifth field, the keyword counted as the first; the first line counts.
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 1 5 -1 30 0 0 -1\n  TIMEMODE 0 5 -1 25\n>\n"), 30},
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 0 5 -1 25 0 0 -1\n>\n"), 25},
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 1 5 0 60 0 0 -1\n>\n"), 60},
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 0 5  -1  30\n>\n"), 30},
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 0 5 30\n>\n"), 24},
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 0 5\n>\n"), 24},
        {QStringLiteral("<REAPER_PROJECT\n  TIMEMODE 0 5 -1 0 0 0 -1\n>\n"), 24},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read(c.text).fps, c.fps) << c.text.toStdString();
}

TEST(RPPProjectReader, ItemsBecomeFilesAndUsages)
{
    const QString text = project(
        item(QStringLiteral("    POSITION 2.5\n    LENGTH 4\n    NAME \"first take\"\n    <SOURCE VIDEO\n      FILE \"/media/me/Disk/clip one.mp4\" 1\n    >\n"))
            + item(QStringLiteral("    POSITION 10\n    LENGTH 1\n    NAME later name\n    <SOURCE VIDEO\n      FILE \"/media/me/Disk/clip one.mp4\"\n    >\n"))
            + item(QStringLiteral("    POSITION 1\n    LENGTH 1\n"))
            + item(QStringLiteral("    POSITION 2\n    LENGTH 0\n    NAME \"empty\"\n"))
            + item(QStringLiteral("    POSITION 3\n    LENGTH 1\n    <SOURCE WAVE\n      NAME \"inner name\"\n      FILE \"unclosed path.wav\n    >\n"))
            + item(QStringLiteral("    LENGTH 2\n    <SOURCE SECTION\n      LENGTH 0.5\n      <SOURCE WAVE\n        FILE C:\\Audio\\take.wav\n      >\n    >\n"))
            + item(QStringLiteral("    POSITION inf\n    LENGTH 1\n    NAME \"endless\"\n    <SOURCE WAVE\n      FILE \"inf.wav\"\n    >\n"))
            + item(QStringLiteral("    POSITION nan\n    LENGTH 1\n    <SOURCE WAVE\n      FILE \"nan.wav\"\n    >\n"))
            + item(QStringLiteral("    POSITION 1e300\n    LENGTH 1\n    <SOURCE WAVE\n      FILE \"huge.wav\"\n    >\n"))
            + item(QString::fromUtf8("    POSITION 0\n    LENGTH 1\n    <SOURCE VIDEO\n      FILE \"Übung – Kamera 2.mov\"\n    >\n"))
            + item(QStringLiteral("    POSITION 0\n    LENGTH 1\n"))
            // Items without a media file, as REAPER writes them: a timecode generator, an empty MIDI
            // item and a video processor.
            + item(QStringLiteral("    POSITION 0\n    LENGTH 30\n    NAME \"LTC\"\n    <SOURCE LTC\n      STARTTIME 3600 30 0\n    >\n"))
            + item(QStringLiteral("    POSITION 4\n    LENGTH 2\n    <SOURCE MIDI\n      HASDATA 1 960 QN\n      E 3840 b0 7b 00\n    >\n"))
            + item(QStringLiteral("    POSITION 0\n    LENGTH 8\n    NAME \"Title\"\n    <SOURCE VIDEOEFFECT\n      <CODE\n"
                   "        | gfx_set(1);\n      >\n    >\n")));
    // Non-finite positions, an unclosed quote and items without media are still a complete read:
    // the flag stays false for all of them.
    const RPPProjectReader::Read result = RPPProjectReader::read(text);
    EXPECT_FALSE(result.incomplete);
    // Keyed by id so that the checks below don't depend on the order in which the files were
    // found.
    QHash<QString, TimelineFile> files;
    for (const TimelineFile &file : result.parsed.files)
        files.insert(file.id, file);
    const QString clip = QStringLiteral("/media/me/Disk/clip one.mp4");
    // Two items play this path, yet it gives one file, and the first item's name stays: "later
    // name" is not used.
    EXPECT_EQ(files.value(clip), (TimelineFile{clip, QStringLiteral("first take"), clip}));
    // At 24 frames a second, 2.5 s plus 4 s gives 60 to 156, and 10 s plus 1 s gives 240 to 264.
    // The end frame is the start of the next one, not the last frame played.
    EXPECT_EQ(result.parsed.clipUsages.value(clip), (Usages{{60, 156}, {240, 264}}));
    // A quote that is never closed stays part of the path. The NAME inside the SOURCE block does
    // not name the file, so the name falls back to the path.
    EXPECT_EQ(files.value(QStringLiteral("\"unclosed path.wav")).name, QStringLiteral("\"unclosed path.wav"));
    EXPECT_EQ(files.value(QStringLiteral("C:\\Audio\\take.wav")).name, QStringLiteral("C:\\Audio\\take.wav"));
    // The item has no POSITION, so it starts at 0. Its own LENGTH 2 would end at frame 48; the
    // later 0.5 inside the SOURCE block replaces it, and 0.5 * 24 = 12.
    EXPECT_EQ(result.parsed.clipUsages.value(QStringLiteral("C:\\Audio\\take.wav")), (Usages{{0, 12}})); // the nested LENGTH came later
    // A position that is infinite, not a number or too large for a frame number gives no range,
    // but the file is still listed, since the project does refer to it.
    for (const char *undrawable : {"inf.wav", "nan.wav", "huge.wav"}) {
        EXPECT_TRUE(files.contains(QString::fromUtf8(undrawable))) << undrawable;
        EXPECT_FALSE(result.parsed.clipUsages.contains(QString::fromUtf8(undrawable))) << undrawable;
    }
    EXPECT_EQ(files.value(QStringLiteral("inf.wav")).name, QStringLiteral("endless"));
    const QString unicode = QString::fromUtf8("Übung – Kamera 2.mov");
    // The seven are the shared clip, the unclosed path, the backslash path, the three without a
    // range and the one with the non-ASCII name.
    EXPECT_EQ(files.value(unicode).name, unicode);
    // Nor an item without a source path of any kind: no file plays there.
    EXPECT_EQ(result.parsed.files.size(), 7);
    for (const TimelineFile &file : result.parsed.files)
        EXPECT_FALSE(file.id.isEmpty() || file.id.startsWith(QStringLiteral("rpp_"))) << file.id.toStdString();
}

// A carriage return left on a line would end up after the closing quote of a name or path, so
// files and ranges are compared with those from the LF text.
TEST(RPPProjectReader, CrlfReadsAsLf)
{
    const QString text = project(item(QStringLiteral("    POSITION 1\n    LENGTH 2\n    NAME \"a\"\n    <SOURCE WAVE\n      FILE \"a b.wav\"\n    >\n")));
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const TimelineParseResult lf = read(text);
    const TimelineParseResult cr = read(crlf);
    EXPECT_EQ(cr.files, lf.files);
    EXPECT_EQ(cr.clipUsages, lf.clipUsages);
    EXPECT_EQ(cr.fps, 24);
    EXPECT_EQ(lf.clipUsages.value(QStringLiteral("a b.wav")), (Usages{{24, 72}}));
}

// The item itself is well formed; the two closing lines before it, which match no opening line,
// are what keep it from being read. The read has to report itself incomplete, or the empty list
// would look like a project without media.
TEST(RPPProjectReader, StrayClosingLinesKeepLaterItemsClosed)
{
    const RPPProjectReader::Read result =
        RPPProjectReader::read(QStringLiteral(">\n>\n<ITEM\nPOSITION 0\nLENGTH 1\nFILE a.wav\n>\n"));
    EXPECT_TRUE(result.parsed.files.isEmpty());
    EXPECT_TRUE(result.incomplete);
}

class RPPProjectFileTest : public TempHomeTest
{
};

// A project is read from its file a piece at a time: lines cut between two pieces read as the
// whole text does, and a line longer than the limit is passed over while one at it is read.
TEST_F(RPPProjectFileTest, AFileReadsInPiecesAsTheWholeText)
{
    QString body;
    for (int i = 0; i < 40000; ++i) {
        // The item's inner lines end in CRLF while the lines item() adds end in LF, so both kinds
        // meet in one file. The "ü" takes two bytes in UTF-8, so a cut between pieces can also
        // fall inside a character.
        body += item(QStringLiteral("    POSITION %1.25\r\n    LENGTH 2\r\n    NAME \"take %2 \u00fc\"\r\n    <SOURCE VIDEO\r\n"
                                    "      FILE \"/media/clip %3.mp4\"\r\n    >\r\n")
                         .arg(i)
                         .arg(i)
                         .arg(i % 700));
    }
    // Four spaces, NAME, a space and two quotes make 11 characters, so this line is exactly
    // maxLineBytes long without its newline, and the next one is a single byte longer. The fill is
    // plain ASCII, so characters and bytes agree.
    const QString atLimit = QStringLiteral("    NAME \"") + QString(RPPProjectReader::maxLineBytes - 11, u'n') + QStringLiteral("\"");
    const QString overLimit = QStringLiteral("    NAME \"") + QString(RPPProjectReader::maxLineBytes - 10, u'o') + QStringLiteral("\"");
    body += item(QStringLiteral("    POSITION 1\n    LENGTH 1\n") + atLimit + QStringLiteral("\n    <SOURCE WAVE\n      FILE \"/a/at.wav\"\n    >\n"));
    body += item(QStringLiteral("    POSITION 1\n    LENGTH 1\n") + overLimit + QStringLiteral("\n    <SOURCE WAVE\n      FILE \"/a/over.wav\"\n    >\n"));
    const QString text = project(body);
    // Guards the test itself: if the items were made shorter, the file might no longer span
    // several pieces.
    ASSERT_GT(text.size(), 3 << 20);

    QFile file(writeFile(QStringLiteral("big.rpp"), text.toUtf8()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<RPPProjectReader::Read> fromFile = RPPProjectReader::readFile(file);
    ASSERT_TRUE(fromFile.has_value());
    const RPPProjectReader::Read whole = RPPProjectReader::read(text);
    EXPECT_FALSE(fromFile->incomplete);
    // 700 different clip paths, from i % 700, plus the two files around the line limit.
    ASSERT_EQ(fromFile->parsed.files.size(), 702);
    EXPECT_EQ(fromFile->parsed.clipUsages, whole.parsed.clipUsages);
    EXPECT_EQ(fromFile->parsed.files.first(), whole.parsed.files.first());
    // Files come in the order they are first met. Item 1 names this clip, and item 701, which
    // plays the same path, doesn't rename it.
    EXPECT_EQ(fromFile->parsed.files.at(1).name, QString::fromUtf8("take 1 \u00fc"));
    EXPECT_EQ(fromFile->parsed.files.at(700).name, QString(RPPProjectReader::maxLineBytes - 11, u'n'));
    // Only the overlong NAME line is lost. The item's other lines still count, and the name falls
    // back to the last part of "/a/over.wav".
    EXPECT_EQ(fromFile->parsed.files.at(701).name, QStringLiteral("over.wav"));
}

class TimelineReadersTest : public TempHomeTest
{
};

// What each reader makes of a file that is not what it reads: a read error, never a crash; the
// readers that hand a partial read to identification still do.
TEST_F(TimelineReadersTest, MalformedInputGivesAReadError)
{
    // A directory with a timeline's extension exists but can't be read as a file, which tests the
    // failure to open rather than to parse.
    QDir().mkpath(homePath(QStringLiteral("folder.fcpxml")));
    QDir().mkpath(homePath(QStringLiteral("folder.rpp")));
    QDir().mkpath(homePath(QStringLiteral("folder.txt")));
    // The length is given because the data starts with a zero byte: without it, QByteArray would
    // stop there and be empty.
    const QByteArray binary("\x00\x01\xff\xfe\x89PNG\r\n\x1a\n\x00\x00", 14);
    const struct
    {
        QString path;
        bool identified; // the run still reached identification
    } cases[] = {
        {writeFile(QStringLiteral("truncated.fcpxml"), "<fcpxml version='1.10'><resources><asset id='a' name='a.mov' src='x'/><asse"), true},
        {writeFile(QStringLiteral("binary.fcpxml"), binary), true},
        {writeFile(QStringLiteral("empty.fcpxml"), ""), true},
        {homePath(QStringLiteral("folder.fcpxml")), true},
        {writeFile(QStringLiteral("truncated.rpp"), "<REAPER_PROJECT\n  <ITEM\n    POSITION 1\n"), true},
        {writeFile(QStringLiteral("binary.rpp"), binary), false},
        {writeFile(QStringLiteral("empty.rpp"), ""), true},
        {homePath(QStringLiteral("folder.rpp")), false},
        {writeFile(QStringLiteral("binary.txt"), "SESSION NAME:\tx\n" + binary), false},
        {homePath(QStringLiteral("folder.txt")), false},
    };
    AnalysisContext context;
    context.readers = TimelineAnalysis::builtInReaders();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TimelineAnalysis::ReaderChoice choice = TimelineAnalysis::chooseReader(c.path);
        const AnalysisOutcome outcome = choice.format == TimelineAnalysis::TimelineFormat::PremiereXML
            ? TimelineAnalysis::analyzeProToolsText(c.path, context)
            : TimelineAnalysis::analyzeFile(c.path, context);
        EXPECT_FALSE(outcome.readError.isEmpty());
        // The error alone doesn't tell whether identification ran. A truncated project gives both
        // an error and a result, a binary one only the error.
        EXPECT_EQ(outcome.result.has_value(), c.identified);
    }
}

// A huge timeline's bulk (data blocks, one long text) is passed over, never kept: what the readers
// look for around it still reads.
TEST_F(TimelineReadersTest, LongLinesAndTextsArePassedOver)
{
    AnalysisContext context;
    context.readers = TimelineAnalysis::builtInReaders();
    const QByteArray bulk(300 * 1024, 'Q');
    // The long line sits inside a block and ends in the first byte of an unfinished UTF-8 pair.
    // The newline and the ">" after it must still be seen, or the block would stay open around the
    // track.
    const QString rpp = writeFile(QStringLiteral("long.rpp"), "<REAPER_PROJECT 0.1\n  TIMEMODE 1 5 -1 25 0 0 -1\n  <RECORD_CFG\n    " + bulk
                                                  + "\xc3\n  >\n  <TRACK\n    <ITEM\n      POSITION 1\n      LENGTH 2\n"
                                                    "      <SOURCE VIDEO\n        FILE \"/m/a [abcdefghijk].mp4\"\n      >\n"
                                                    "    >\n  >\n>\n");
    const AnalysisOutcome fromRpp = TimelineAnalysis::analyzeFile(rpp, context);
    ASSERT_TRUE(fromRpp.result.has_value());
    EXPECT_TRUE(fromRpp.readError.isEmpty()) << fromRpp.readError.toStdString();
    ASSERT_EQ(fromRpp.result->sources.size(), 1);
    // The rate of 25 comes from before the bulk and the item from after it: 1 * 25 = 25 and (1 +
    // 2) * 25 = 75.
    EXPECT_EQ(fromRpp.result->sources.first().timelineAppearances, (Usages{{25, 75}}));

    // The long comment comes before the clip's start, end and file, so the clip is found only if
    // reading goes on after it. These times are already frames and are not multiplied by the rate.
    const QString xml = writeFile(QStringLiteral("long.xml"), "<xmeml><sequence><rate><timebase>25</timebase></rate><media><video><track>"
                                              "<clipitem><comments>" + bulk + "</comments><start>0</start><end>9</end>"
                                              "<file id='f'><name>a [abcdefghijk].mp4</name></file></clipitem>"
                                              "</track></video></media></sequence></xmeml>");
    const AnalysisOutcome fromXml = TimelineAnalysis::analyzeFile(xml, context);
    ASSERT_TRUE(fromXml.result.has_value());
    ASSERT_EQ(fromXml.result->sources.size(), 1);
    EXPECT_EQ(fromXml.result->sources.first().timelineAppearances, (Usages{{0, 9}}));
}

// One text too long to hold ends an XML read with its reason; the clips before it still count.
TEST_F(TimelineReadersTest, AnXmlTextPastTheLimitEndsTheRead)
{
    AnalysisContext context;
    context.readers = TimelineAnalysis::builtInReaders();
    const QByteArray huge(TimelineXmlRead::maxTokenBytes + 128 * 1024, 'Q');
    // The first clip is complete before the huge text. The second has its times and file after it,
    // so it would show up as another source if the read went on.
    const QString xml = writeFile(QStringLiteral("huge.xml"), "<xmeml><sequence><rate><timebase>25</timebase></rate><media><video><track>"
                                              "<clipitem><start>0</start><end>9</end>"
                                              "<file id='f'><name>a [abcdefghijk].mp4</name></file></clipitem>"
                                              "<clipitem><comments>" + huge + "</comments><start>20</start><end>29</end>"
                                              "<file id='g'><name>b [bbbbbbbbbbb].mp4</name></file></clipitem>"
                                              "</track></video></media></sequence></xmeml>");
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(xml, context);
    EXPECT_EQ(outcome.readError, QStringLiteral("huge.xml is too large: one text or tag is longer than 16 MiB (line 1)"));
    ASSERT_TRUE(outcome.result.has_value());
    ASSERT_EQ(outcome.result->sources.size(), 1);
    EXPECT_EQ(outcome.result->sources.first().videoId, QStringLiteral("abcdefghijk"));
}

} // namespace
