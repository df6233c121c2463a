/*
 * Checks the reading of a session text export from raw bytes to matched sources. The bytes are
 * first decoded under a guessed encoding, then split into file names, clips and a frame rate, and
 * analyzeFile finally resolves clips to files, finds their ids in the log and turns their times
 * into frame ranges. The fixture tests run that whole path on files they write, while the plain
 * tests call one stage each: timecodes, clip names, the track listing, decoding and reading in
 * pieces. Most of them share kSession, whose counts and times are repeated in the expected values,
 * so a change to it has to be carried into several tests.
 */
#include "TempHome.h"

#include "core/records/Library.h"
#include "core/timeline/IdentificationServices.h"
#include "core/timeline/LegacyTextDecoding.h"
#include "core/timeline/ProToolsSessionText.h"
#include "core/timeline/TimelineAnalysis.h"

namespace {

using ProToolsSessionText::tcToFrames;
using Usages = QList<FrameRange>;

// The second row leaves out the display name and address so that their fallbacks show. The third
// has an id of which the session's file name holds just the first eight characters.
const char *const kLog =
    "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
    "2024-01-01 10:00,chan,\"Chan\",\"Song\",\"https://vimeo.com/55\",20240101,dQw4w9WgXcQ,\"x.wav\",\"mix\",\n"
    "2024-01-02 10:00,u,,\"Unicode title\",,20240102,abcdefghijk,\"u.wav\",\"\",\n"
    "2024-01-03 10:00,s,\"Shorty\",\"Long id\",\"https://www.youtube.com/watch?v=shortid8xyz\",20240103,shortid8xyz,\"s.wav\",\"\",\n";

// A session export as the editor writes it, in UTF-8; `\x01` and `\x02` stand for two letters
// outside ASCII and `\x03` for a typographic apostrophe, replaced per encoding.
const char *const kSession =
    "SESSION NAME:\tMix\x03s Session\n"
    "SAMPLE RATE:\t48000.000000\n"
    "BIT DEPTH:\t24-bit\n"
    "SESSION START TIMECODE:\t00:00:00:00\n"
    "TIMECODE FORMAT:\t25 Frame\n"
    "# OF AUDIO TRACKS:\t2\n"
    "\n\n"
    "O N L I N E  F I L E S  I N  S E S S I O N\n"
    "Filename\tLocation\n"
    "@chan - Song [dQw4w9WgXcQ] (2024-01-01).wav\tMacintosh HD:Users:me:Audio Files:\n"
    "\x01n\x02" "code [abcdefghijk].wav\tMacintosh HD:Users:me:Audio Files:\n"
    "voice [shortid8].wav\tMacintosh HD:Users:me:Audio Files:\n"
    "plain.wav\tMacintosh HD:Users:me:Audio Files:\n"
    "plain.wav\tMacintosh HD:Users:me:Other:\n"
    "\n\n"
    "O F F L I N E  F I L E S  I N  S E S S I O N\n"
    "Filename\tLocation\n"
    "gone [zzzzzzzzzzz].wav\tMacintosh HD:Users:me:Gone:\n"
    "\n\n"
    "T R A C K  L I S T I N G\n"
    "TRACK NAME:\tDialog\n"
    "COMMENTS:\t\n"
    "P L U G - I N S  L I S T I N G\n"
    "CHANNEL \tEVENT   \tCLIP NAME                     \tSTART TIME    \tEND TIME      \tDURATION      \tTIMESTAMP         \tSTATE\n"
    "1       \t1       \t@chan - Song [dQw4w9WgXcQ] (2024-01-01)\t00:00:01:00   \t00:00:02:00   \t00:00:01:00   \t00:00:00:00\tUnmuted\n"
    "1       \t2       \t@chan - Song [dQw4w9WgXcQ] (2024-01-01)_2\t00:00:02:02   \t00:00:03:00   \t00:00:00:23   \t00:00:00:00\tUnmuted\n"
    "1       \t3       \t\x01n\x02" "code [abcdefghijk]\t00:00:00:10   \t00:00:00:20   \t00:00:00:10   \t00:00:00:00\tMuted\n"
    "1       \t4       \t\x01n\x02" "code [abcdefghijk]-01 edit\t00:00:10:00   \t00:00:11:00   \t00:00:01:00   \t00:00:00:00\tUnmuted\n"
    "1       \t5       \tplain\t00:00:20:00   \t00:00:21:00   \t00:00:01:00   \t00:00:00:00\tUnmuted\n"
    "1       \t6       \tvoice [shortid8]\t00:00:30:00   \t00:00:31:00   \t00:00:01:00   \t00:00:00:00\tUnmuted\n"
    "1       \t7       \tdrop [dQw4w9WgXcQ]\t00:00:40:00   \t00:00:41;00   \t00:00:01:00   \t00:00:00:00\tUnmuted\n"
    "\n"
    "TRACK NAME:\tMusic\n"
    "CHANNEL \tEVENT   \tCLIP NAME                     \tSTART TIME    \tEND TIME      \tDURATION\n"
    "1       \t1       \t@chan - Song [dQw4w9WgXcQ] (2024-01-01)\t00:00:00:10   \t00:00:00:20   \t00:00:00:10\n"
    "\n"
    "P L U G - I N S  L I S T I N G\n"
    "1       \t1       \tafter [ppppppppppp]\t00:00:50:00   \t00:00:51:00   \t00:00:01:00   \t00:00:00:00\tUnmuted\n";

// Takes the two letters and the apostrophe in that order. The replacements run one after another,
// which works because none of the byte strings passed in contains a placeholder that is still to
// be replaced.
QByteArray encoded(const char *utf8Letters[3])
{
    QByteArray bytes(kSession);
    bytes.replace('\x01', utf8Letters[0]);
    bytes.replace('\x02', utf8Letters[1]);
    bytes.replace('\x03', utf8Letters[2]);
    return bytes;
}

class ProToolsTextTest : public TempHomeTest
{
protected:
    // Writes the log anew on each call, always to one path. A test that wants another log must
    // write it after calling this, and must not call it again before the analysis.
    AnalysisContext context()
    {
        AnalysisContext c;
        c.logPath = writeFile(QStringLiteral("library/_library/Corvantis_downloads.csv"), kLog);
        // An id counts as logged if it is in the set or begins exactly one id there: shortid8
        // finds shortid8xyz, but a start shared by two ids finds neither. This stands in for the
        // library's own rule, which a later test uses instead.
        c.services.isVideoIdLogged = [](const QString &id, const QSet<QString> &logged) {
            return logged.contains(id)
                || std::count_if(logged.cbegin(), logged.cend(), [&id](const QString &l) { return l.startsWith(id); }) == 1;
        };
        c.readers = TimelineAnalysis::builtInReaders();
        return c;
    }
};

TEST_F(ProToolsTextTest, OneSessionInThreeEncodingsGivesTheSameSources)
{
    const char *utf8[3] = {"\xc3\x9c", "\xc3\xaf", "\xe2\x80\x99"};
    const char *macRoman[3] = {"\x86", "\x95", "\xd5"};
    const char *windows[3] = {"\xdc", "\xef", "\x92"};
    // The line ends matter here: bytes that aren't valid UTF-8 are taken as Windows-1252 when
    // lines end in CR LF, and as Mac Roman when they end in LF. With plain LF these letters would
    // decode to others.
    QByteArray crlf = encoded(windows);
    crlf.replace("\n", "\r\n");
    const QList<std::pair<QString, QByteArray>> files{
        {QStringLiteral("utf8.txt"), "\xef\xbb\xbf" + encoded(utf8)},
        {QStringLiteral("macroman.txt"), encoded(macRoman)},
        {QStringLiteral("windows.txt"), crlf},
    };
    const QString unicodeFile = QString::fromUtf8("\xc3\x9cn\xc3\xaf" "code [abcdefghijk].wav");
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = writeFile(name, bytes);
        ASSERT_EQ(TimelineAnalysis::chooseReader(path).format, TimelineAnalysis::TimelineFormat::ProToolsText);
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, context());
        ASSERT_TRUE(outcome.result.has_value());
        const AnalysisResult &result = *outcome.result;
        EXPECT_TRUE(outcome.readError.isEmpty());
        EXPECT_EQ(result.projectName, QString(name).remove(QStringLiteral(".txt")));
        EXPECT_EQ(result.timelineName, name);
        // The online list has five lines, but plain.wav stands there twice, under two folders. The
        // file in the offline list would have made a fifth name.
        EXPECT_EQ(result.totalFiles, 4);
        EXPECT_EQ(result.fps, 25);
        EXPECT_TRUE(result.hasAnalyzed);
        // plain.wav has no id and is used on a track, yet it isn't reported as unidentified. A
        // name without an id is simply no source in this format.
        EXPECT_TRUE(result.unidentifiedFiles.isEmpty() && result.stockSources.isEmpty() && result.audioSources.isEmpty());
        // Stops here if a source is absent, because the entries are read by position below.
        ASSERT_EQ(result.sources.size(), 3);

        const MatchedSource &song = result.sources.at(0);
        EXPECT_EQ(song.videoId, QStringLiteral("dQw4w9WgXcQ"));
        EXPECT_EQ(song.filename, QStringLiteral("@chan - Song [dQw4w9WgXcQ] (2024-01-01).wav"));
        EXPECT_EQ(song.displayName, QStringLiteral("Chan"));
        EXPECT_EQ(song.fullTitle, QStringLiteral("Song"));
        EXPECT_EQ(song.sourceURL, QStringLiteral("https://vimeo.com/55"));
        EXPECT_EQ(song.downloadDate, QStringLiteral("2024-01-01 10:00"));
        EXPECT_EQ(song.label, QStringLiteral("mix"));
        EXPECT_EQ(song.identifiedBy, IdentificationMethod::Filename);
        // At 25 frames a second the two clips on Dialog cover 25 to 50 and 52 to 75. The gap of
        // two frames is bridged, giving 25 to 75, while the five frames after the Music clip at 10
        // to 20 stay a gap. The clip that ends at 00:00:41;00 adds nothing, because a semicolon
        // isn't readable at 25.
        EXPECT_EQ(song.timelineAppearances, (Usages{{10, 20}, {25, 75}}));

        const MatchedSource &unicode = result.sources.at(1);
        EXPECT_EQ(unicode.filename, unicodeFile);
        // The log has no display name for this id, so a fixed word takes its place.
        EXPECT_EQ(unicode.displayName, QStringLiteral("Unknown"));
        EXPECT_EQ(unicode.fullTitle, QStringLiteral("Unicode title"));
        // With no address in the log, one is built from the id.
        EXPECT_EQ(unicode.sourceURL, QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"));
        // The clip's name goes on with "-01 edit" after the file's stem and still finds the file.
        // Its times are 10 s and 11 s, so 250 and 275.
        EXPECT_EQ(unicode.timelineAppearances, (Usages{{250, 275}})); // its muted clip left out

        const MatchedSource &voice = result.sources.at(2);
        // The source takes the full id from the log, though the file name below keeps the short
        // one.
        EXPECT_EQ(voice.videoId, QStringLiteral("shortid8xyz"));
        EXPECT_EQ(voice.filename, QStringLiteral("voice [shortid8].wav"));
        EXPECT_EQ(voice.displayName, QStringLiteral("Shorty"));
        EXPECT_EQ(voice.timelineAppearances, (Usages{{750, 775}}));
    }
}

// Exports as the export dialog writes them: without time stamps (STATE seventh), with them
// (STATE eighth), and in each time format it offers. Each plays "Song" from 1 s to 2 s of the
// session and mutes "Unicode title"; the session starts at 01:00:00:00.
TEST_F(ProToolsTextTest, EveryExportLayoutAndTimeFormatPlacesItsClips)
{
    const QString withStamps = QStringLiteral("CHANNEL \tEVENT   \tCLIP NAME  \tSTART TIME    \tEND TIME      \tDURATION      \tTIMESTAMP         \tSTATE\n");
    const QString withoutStamps = QStringLiteral("CHANNEL \tEVENT   \tCLIP NAME  \tSTART TIME    \tEND TIME      \tDURATION      \tSTATE\n");
    // Builds one clip row. With stamps it puts in an empty field before the state, so the seventh
    // field is blank and the state is the eighth, as in the matching heading.
    const auto row = [](const QString &clip, const QString &start, const QString &end, const QString &state, bool stamps) {
        return QStringLiteral("1       \t1       \t") + clip + QStringLiteral("\t") + start + QStringLiteral("   \t") + end + QStringLiteral("   \t") + QStringLiteral("1   \t") + (stamps ? QStringLiteral("\t") : QString())
            + state + QStringLiteral("\n");
    };
    // Timecodes are positions that already include the session start, while the other formats
    // count from it. At 25 the start is 3600 * 25 = 90000, so one second in is 90025 either way.
    // Subframes are dropped: 01:00:01:00.50 is still 90025. A foot has 16 frames, so 1+8 is 24 and
    // 3+0 is 48, added to 86400. At 23.976, 48048 samples last 1.001 s, which is exactly 24
    // frames. In drop frame, 01:00:01;00 is 3601 * 30 less 108 skipped numbers, 107922.
    const struct
    {
        const char *name;
        QString rate;
        QString heading;
        QStringList times; // start and end of the played clip, then of the muted one
        bool stamps;
        Usages song;
        FrameRate frameRate;
        QString error;
    } cases[] = {
        {"timecode, STATE seventh", QStringLiteral("25 Frame"), withoutStamps, {QStringLiteral("01:00:01:00"), QStringLiteral("01:00:02:00"), QStringLiteral("01:00:03:00"), QStringLiteral("01:00:04:00")},
         false, {{90025, 90050}}, {25, 1, false}, {}},
        {"timecode, STATE eighth", QStringLiteral("25 Frame"), withStamps, {QStringLiteral("01:00:01:00"), QStringLiteral("01:00:02:00"), QStringLiteral("01:00:03:00"), QStringLiteral("01:00:04:00")},
         true, {{90025, 90050}}, {25, 1, false}, {}},
        {"timecode with subframes", QStringLiteral("25 Frame"), withoutStamps,
         {QStringLiteral("01:00:01:00.50"), QStringLiteral("01:00:02:00.00"), QStringLiteral("01:00:03:00.99"), QStringLiteral("01:00:04:00.00")}, false, {{90025, 90050}}, {25, 1, false}, {}},
        {"min:secs", QStringLiteral("25 Frame"), withoutStamps, {QStringLiteral("0:01.000"), QStringLiteral("0:02.000"), QStringLiteral("0:03.000"), QStringLiteral("0:04.000")}, false,
         {{90025, 90050}}, {25, 1, false}, {}},
        {"samples", QStringLiteral("25 Frame"), withoutStamps, {QStringLiteral("48000"), QStringLiteral("96000"), QStringLiteral("144000"), QStringLiteral("192000")}, false, {{90025, 90050}},
         {25, 1, false}, {}},
        {"feet+frames", QStringLiteral("24 Frame"), withoutStamps, {QStringLiteral("1+8"), QStringLiteral("3+0"), QStringLiteral("4+0"), QStringLiteral("5+0")}, false, {{86424, 86448}}, {24, 1, false}, {}},
        // 23.976 counts its timecode at 24: a second of session time is 24 frames and 24 ms more.
        {"samples at 23.976", QStringLiteral("23.976 Frame"), withoutStamps, {QStringLiteral("48048"), QStringLiteral("96096"), QStringLiteral("144144"), QStringLiteral("192192")}, false,
         {{86424, 86448}}, {24000, 1001, false}, {}},
        {"29.97 drop frame", QStringLiteral("29.97 Drop Frame"), withoutStamps, {QStringLiteral("01:00:01;00"), QStringLiteral("01:00:02;00"), QStringLiteral("01:00:03;00"), QStringLiteral("01:00:04;00")},
         false, {{107922, 107952}}, {30000, 1001, true}, {}},
        {"bars|beats", QStringLiteral("25 Frame"), withoutStamps, {QStringLiteral("  2| 1| 000"), QStringLiteral("  3| 1| 000"), QStringLiteral("  4| 1| 000"), QStringLiteral("  5| 1| 000")}, false, {},
         {25, 1, false},
         QStringLiteral("can't read session.txt: its clip times are in bars|beats; export the session text with times in timecode, "
         "min:secs, samples or feet+frames")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A drop-frame session writes its start with a semicolon before the frames, so the start
        // has to match the rate of the case.
        const QString start = c.rate.startsWith(QStringLiteral("29.97")) ? QStringLiteral("01:00:00;00") : QStringLiteral("01:00:00:00");
        // The file name is fixed because the bars|beats message quotes it.
        const QString path = writeFile(
            QStringLiteral("session.txt"),
            (QStringLiteral("SESSION NAME:\tMix\nSAMPLE RATE:\t48000.000000\nSESSION START TIMECODE:\t") + start
             + QStringLiteral("\nTIMECODE FORMAT:\t") + c.rate + QStringLiteral("\n\n"
             "O N L I N E  F I L E S  I N  S E S S I O N\nFilename\tLocation\n"
             "Song [dQw4w9WgXcQ].wav\tMacintosh HD:Users:me:Audio Files:\n"
             "Unicode [abcdefghijk].wav\tMacintosh HD:Users:me:Audio Files:\n\n"
             "T R A C K  L I S T I N G\nTRACK NAME:\tMusic\nCOMMENTS:\t\nUSER DELAY:\t0 Samples\n")
             + c.heading + row(QStringLiteral("Song [dQw4w9WgXcQ]"), c.times.at(0), c.times.at(1), QStringLiteral("Unmuted"), c.stamps)
             + row(QStringLiteral("Unicode [abcdefghijk]"), c.times.at(2), c.times.at(3), QStringLiteral("Muted"), c.stamps) + QStringLiteral("\n\n"
             "M A R K E R S  L I S T I N G\n"))
                .toUtf8());
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, context());
        EXPECT_EQ(outcome.readError, c.error);
        // Times that can't be placed give an error and no result at all, not a result with the
        // clips left out.
        if (!c.error.isEmpty()) {
            EXPECT_FALSE(outcome.result.has_value());
            continue;
        }
        ASSERT_TRUE(outcome.result.has_value());
        ASSERT_EQ(outcome.result->sources.size(), 1); // the muted clip plays nothing
        EXPECT_EQ(outcome.result->sources.at(0).timelineAppearances, c.song);
        EXPECT_EQ(outcome.result->rate, c.frameRate);
        // fps is the whole number the timecode counts at, so 23.976 gives 24 and 29.97 gives 30.
        EXPECT_EQ(outcome.result->fps, c.frameRate.timebase());
    }
}

// A 29.97 drop-frame session as the editor exports it, identified with the library's own id rule:
// the clip named by a shortened id is found through the log.
TEST_F(ProToolsTextTest, ADropFrameSessionKeepsEveryClip)
{
    const QString path = writeFile(
        QStringLiteral("Promo DF.txt"),
        "SESSION NAME:\tPromo DF\nSAMPLE RATE:\t48000.000000\nBIT DEPTH:\t24-bit\n"
        "SESSION START TIMECODE:\t01:00:00;00\nTIMECODE FORMAT:\t29.97 Drop Frame\n# OF AUDIO TRACKS:\t1\n"
        "# OF AUDIO CLIPS:\t2\n# OF AUDIO FILES:\t2\n\n\n"
        "O N L I N E  F I L E S  I N  S E S S I O N\nFilename\tLocation\n"
        "@chan - Song [dQw4w9WgXcQ] (2024-01-01).wav\tMacintosh HD:Users:me:Promo:Audio Files:\n"
        "voice [shortid8].wav\tMacintosh HD:Users:me:Promo:Audio Files:\n\n\n"
        "T R A C K  L I S T I N G\nTRACK NAME:\tVO\nCOMMENTS:\t\nUSER DELAY:\t0 Samples\nSTATE: \t\nPLUG-INS: \t\n"
        "CHANNEL \tEVENT   \tCLIP NAME                     \tSTART TIME    \tEND TIME      \tDURATION      \tTIMESTAMP         \tSTATE\n"
        "1       \t1       \t@chan - Song [dQw4w9WgXcQ] (2024-01-01)\t01:00:08;00   \t01:00:10;00   \t00:00:02;00   \t\tUnmuted\n"
        "1       \t2       \tvoice [shortid8]\t01:01:00;02   \t01:01:01;02   \t00:00:01;00   \t\tUnmuted\n\n\n"
        "M A R K E R S  L I S T I N G\n");
    AnalysisContext c = context();
    // Puts the real rule in place of the fixture's lambda, so the shortened id is resolved as it
    // is in the running program.
    c.services = IdentificationServices::live(library());
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, c);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_EQ(outcome.result->fps, 30);
    ASSERT_EQ(outcome.result->sources.size(), 2);
    EXPECT_EQ(outcome.result->sources.at(0).videoId, QStringLiteral("dQw4w9WgXcQ"));
    // Drop frame skips two numbers in each minute except every tenth. The first hour skips 54 * 2
    // = 108, so 01:00:08;00 is 3608 * 30 - 108 = 108132, and two seconds later is 108192.
    EXPECT_EQ(outcome.result->sources.at(0).timelineAppearances, (Usages{{108132, 108192}}));
    EXPECT_EQ(outcome.result->sources.at(1).videoId, QStringLiteral("shortid8xyz"));
    // One more minute has begun, so 110 numbers are skipped: 01:01:00;02 is 3660 * 30 + 2 - 110 =
    // 109692.
    EXPECT_EQ(outcome.result->sources.at(1).timelineAppearances, (Usages{{109692, 109722}}));
}

// The library's rule: an id itself, or a shortened one that begins exactly one logged id.
TEST_F(ProToolsTextTest, TheLibrarysIdRuleFindsShortenedIds)
{
    // The rule is copied out of a services object that is gone after this statement, so it has to
    // work without that object.
    const auto logged = IdentificationServices::live(library()).isVideoIdLogged;
    // An unset rule fails here, before anything calls it.
    ASSERT_TRUE(logged);
    const QSet<QString> ids{QStringLiteral("shortid8xyz"), QStringLiteral("abcdefghijk"), QStringLiteral("abcdefghZZZ")};
    EXPECT_TRUE(logged(QStringLiteral("shortid8"), ids));
    // A full id matches itself, even though another id in the set shares its first eight
    // characters.
    EXPECT_TRUE(logged(QStringLiteral("abcdefghijk"), ids));
    EXPECT_FALSE(logged(QStringLiteral("abcdefgh"), ids)); // begins two
    EXPECT_FALSE(logged(QStringLiteral("nothere8"), ids));
}

// Quote marks that belong to a logged title or name stay in every reader's sources.
TEST_F(ProToolsTextTest, LoggedTitlesKeepTheirQuoteMarks)
{
    AnalysisContext c = context();
    // Written after context(), because both use the same path and the later log is the one that
    // counts. The doubled quote marks are the CSV form of single ones inside a quoted field.
    c.logPath = writeFile(QStringLiteral("library/_library/Corvantis_downloads.csv"),
                          "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
                          "2024-01-01 10:00,chan,\"\"\"Chan\"\"\",\"Say \"\"cheese\"\"\",https://vimeo.com/55,20240101,"
                          "dQw4w9WgXcQ,x.wav,,\n");
    const QString session = writeFile(QStringLiteral("s.txt"), "SESSION NAME:\ts\nTIMECODE FORMAT:\t25 Frame\n\nT R A C K  L I S T I N G\n"
                                                "TRACK NAME:\ta\nCHANNEL\tEVENT\tCLIP NAME\tSTART TIME\tEND TIME\tDURATION\n"
                                                "1\t1\tx [dQw4w9WgXcQ]\t00:00:00:00\t00:00:01:00\t00:00:01:00\n");
    // A second format goes through the same log, to show that the titles don't depend on which
    // reader found the clip.
    const QString xml = writeFile(QStringLiteral("cut.xml"), "<xmeml><sequence><media><video><track><clipitem><start>0</start><end>9</end>"
                                             "<file id='f'><name>x [dQw4w9WgXcQ].wav</name></file></clipitem>"
                                             "</track></video></media></sequence></xmeml>");
    for (const QString &path : {session, xml}) {
        SCOPED_TRACE(path.toStdString());
        const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, c);
        ASSERT_TRUE(outcome.result.has_value());
        // The two lists are joined so that the check holds whichever of them a reader puts its
        // source in.
        QList<MatchedSource> all = outcome.result->sources + outcome.result->audioSources;
        ASSERT_EQ(all.size(), 1);
        EXPECT_EQ(all.first().fullTitle, QStringLiteral("Say \"cheese\""));
        EXPECT_EQ(all.first().displayName, QStringLiteral("\"Chan\""));
    }
}

// Finding no source is a complete result and not an error. The session also has no file list and
// no TIMECODE FORMAT line, and neither stops the analysis.
TEST_F(ProToolsTextTest, ASessionWithoutIdsStillCompletes)
{
    const QString path = writeFile(QStringLiteral("none.txt"), "SESSION NAME:\tx\n\nT R A C K  L I S T I N G\nTRACK NAME:\ta\n"
                                               "CHANNEL\tEVENT\tCLIP NAME\tSTART TIME\tEND TIME\tDURATION\n"
                                               "1\t1\tplain\t00:00:00:00\t00:00:01:00\t00:00:01:00\n");
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(path, context());
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_TRUE(outcome.result->sources.isEmpty());
    EXPECT_EQ(outcome.result->totalFiles, 0);
    EXPECT_TRUE(outcome.result->hasAnalyzed);
}

TEST(ProToolsSessionText, FrameRates)
{
    // The line counts when it starts with the key and a tab follows the colon. A space in place of
    // the tab or a blank before the key leaves the default of 24. When the line appears twice, the
    // first one holds.
    const struct
    {
        QString lines;
        qint64 fps;
    } cases[] = {
        {QStringLiteral("TIMECODE FORMAT:\t25 Frame\n"), 25},
        {QStringLiteral("TIMECODE FORMAT:\t29.97 Drop Frame\n"), 30},
        {QStringLiteral("TIMECODE FORMAT:\t23.976 Frame\n"), 24},
        {QStringLiteral("TIMECODE FORMAT:\t59.94 Frame\n"), 60},
        {QStringLiteral("TIMECODE FORMAT:\t59.94 Drop Frame\n"), 60},
        {QStringLiteral("TIMECODE FORMAT: 25 Frame\n"), 24},
        {QStringLiteral("TIMECODE FORMAT:\t30 Frame\nTIMECODE FORMAT:\t25 Frame\n"), 30},
        {QStringLiteral(" TIMECODE FORMAT:\t25 Frame\n"), 24},
        {QStringLiteral("SESSION NAME:\tx\n"), 24},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProToolsSessionText::read(c.lines).fps, c.fps) << c.lines.toStdString();
}

TEST(ProToolsSessionText, Timecodes)
{
    // A semicolon or a point before the frames means drop frame. 00:01:00;02 at 30 is 1802 less 2,
    // so 1800, and ten minutes skip 2 * 9 because the tenth minute skips none. At 60 each such
    // minute skips four. A semicolon at 25, or in an earlier place, gives -1, as do missing,
    // extra, empty or non-numeric fields. The long hour count still fits in 64 bits as seconds,
    // but not once multiplied by 25, and gives -1 instead of wrapping around.
    const struct
    {
        const char *tc;
        qint64 fps;
        qint64 frames;
    } cases[] = {
        {"00:00:01:00", 25, 25},
        {"01:02:03:04", 25, ((3600 + 120 + 3) * 25) + 4},
        {"  00:00:00:10 ", 30, 10},
        {"00:00:00:99", 24, 99},
        {"00:00:01;00", 30, 30},
        {"01:00:08;00", 30, 3608 * 30 - 2 * 54},
        {"00:01:00;02", 30, 1800},
        {"00:10:00.00", 30, 18000 - 2 * 9},
        {"00:01:00;04", 60, 3600},
        {"00:00:01;00", 25, -1},
        {"00:00;01:00", 30, -1},
        {"00:01:00", 30, -1},
        {"00:00:01:00:00", 30, -1},
        {"00::01:00", 30, -1},
        {"aa:00:01:00", 30, -1},
        {"2562047788015215:00:00:00", 25, -1},
        {"99999999999999999999:00:00:00", 25, -1},
        {"00:00:00:-5", 25, -5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tcToFrames(QString::fromLatin1(c.tc), c.fps), c.frames) << c.tc;
}

TEST(ProToolsSessionText, ClipsResolveToTheirFiles)
{
    // take.wav comes first and also begins "take [abcdefghijk]_3", yet the file with the id is the
    // answer. In the same way both Inter.wav and Interview.aif begin "Interview-03 trim", and the
    // longer stem is taken. A clip that fits no file keeps its own name.
    const QStringList files{QStringLiteral("take.wav"), QStringLiteral("take [abcdefghijk].wav"), QStringLiteral("Interview.aif"), QStringLiteral("Inter.wav"), QStringLiteral("music.mp3")};
    const struct
    {
        QString clip;
        QString file;
    } cases[] = {
        {QStringLiteral("take"), QStringLiteral("take.wav")},
        {QStringLiteral("take_12"), QStringLiteral("take.wav")},
        {QStringLiteral("take [abcdefghijk]_3"), QStringLiteral("take [abcdefghijk].wav")},
        {QStringLiteral("Interview-03 trim"), QStringLiteral("Interview.aif")},
        {QStringLiteral("Inter part"), QStringLiteral("Inter.wav")},
        {QStringLiteral("unlisted"), QStringLiteral("unlisted")},
        {QStringLiteral("music_x"), QStringLiteral("music.mp3")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProToolsSessionText::resolveClipFile(c.clip, files), c.file) << c.clip.toStdString();
    // With no files to compare with, the clip's ending is left on as well, since nothing shows
    // that _1 isn't part of the name.
    EXPECT_EQ(ProToolsSessionText::resolveClipFile(QStringLiteral("take_1"), {}), QStringLiteral("take_1"));
}

TEST(ProToolsSessionText, TrackListing)
{
    // Dialog gives six clips without its muted one, and Music gives one. The clip whose end can't
    // be read as a time is among them, so read keeps it and its time is judged later. The listing
    // heading above Dialog's clip rows doesn't end the walk, while the one after Music does.
    const ProToolsSessionText::Session session = ProToolsSessionText::read(QString::fromUtf8(kSession));
    EXPECT_EQ(session.fileNames.size(), 4);
    QStringList names;
    for (const auto &clip : session.clips)
        names << clip.clipName;
    EXPECT_EQ(names.size(), 7); // muted left out; the second listing heading ends the walk
    EXPECT_FALSE(names.contains(QStringLiteral("after [ppppppppppp]")));
    // The last clip is the one on Music, whose heading and row have no STATE column. A clip
    // without a state therefore counts as unmuted.
    EXPECT_EQ(session.clips.last().state, QStringLiteral("Unmuted"));
}

TEST(LegacyTextDecoding, Tables)
{
    // The byte F0 maps to U+F8FF, a private-use character, which is why its UTF-8 bytes are
    // spelled out in the expected text.
    EXPECT_EQ(LegacyTextDecoding::fromMacRoman("\x80\xa5\xd2\xdb\xf0\xff"), QString::fromUtf8("Ä•“€\xef\xa3\xbfˇ"));
    // Windows-1252 assigns no character to 81, so it passes through as the control character
    // U+0081 and no byte is lost.
    EXPECT_EQ(LegacyTextDecoding::fromWindows1252("\x80\x81\x9f\xa0\xff"), QString::fromUtf8("€\xc2\x81Ÿ\xc2\xa0ÿ"));
    // The literal is split because a and b are hex digits and would otherwise become part of the
    // escape before them.
    EXPECT_EQ(LegacyTextDecoding::decodeSessionText("\xef\xbb\xbf" "ab"), QStringLiteral("ab"));
    // Only the first byte-order mark is the mark; a second is the text's own character.
    EXPECT_EQ(LegacyTextDecoding::decodeSessionText("\xef\xbb\xbf\xef\xbb\xbf"), QString(QChar(0xFEFF)));
    EXPECT_EQ(LegacyTextDecoding::decodeSessionText(QByteArray("\xff\xfe\xff\xfe", 4)), QString(QChar(0xFEFF)));
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    EXPECT_EQ(LegacyTextDecoding::decodeSessionText(QByteArray("\xfe\xff\0a", 4)), QStringLiteral("a"));
    // This line and the next give the same letter from different bytes. E9 is é in Windows-1252
    // and 8E is é in Mac Roman, and the line end decides which table is used.
    EXPECT_EQ(LegacyTextDecoding::decodeSessionText("a\xe9\r\n"), QString::fromUtf8("aé\r\n"));
    EXPECT_EQ(LegacyTextDecoding::decodeSessionText("a\x8e\n"), QString::fromUtf8("aé\n"));
}

// An export is read a piece at a time: wherever the pieces are cut (inside a line, between a
// carriage return and its line feed, inside a character's bytes), it reads as it does whole.
TEST(ProToolsSessionText, PiecesCutAnywhereReadAsTheWhole)
{
    const QString lf = QString::fromUtf8(kSession);
    const QString crlf = QString(lf).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString cr = QString(lf).replace(QStringLiteral("\n"), QStringLiteral("\r"));
    // One character over the limit, so this is the shortest line that has to be passed over.
    const QString longLine = QString(ProToolsSessionText::maxLineLength + 1, u'x');
    // The long line stands right before a track name, so skipping too much would lose the Music
    // heading, and its CR LF sits in a text that otherwise uses LF.
    const QString withLongLine = QString(lf).replace(QStringLiteral("TRACK NAME:\tMusic\n"), longLine + QStringLiteral("\r\nTRACK NAME:\tMusic\n"));
    for (const QString &text : {lf, crlf, cr, withLongLine}) {
        const ProToolsSessionText::Session whole = ProToolsSessionText::read(text);
        // Makes sure that the whole text gave clips, since the comparisons below would also hold
        // between two empty sessions.
        ASSERT_EQ(whole.clips.size(), 7);
        // Pieces of one character put a cut at every possible place, including between CR and LF.
        // The larger sizes leave several characters or lines in one piece.
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(4096)}) {
            // A reader carries its unfinished line from piece to piece, so each run needs a new
            // one, and finish has to follow the last piece.
            ProToolsSessionText::Reader reader;
            for (qsizetype at = 0; at < text.size(); at += piece)
                reader.addText(QStringView(text).mid(at, piece));
            const ProToolsSessionText::Session pieces = reader.finish();
            EXPECT_EQ(pieces.fps, whole.fps) << piece;
            EXPECT_EQ(pieces.fileNames, whole.fileNames) << piece;
            EXPECT_EQ(pieces.clips, whole.clips) << piece;
        }
    }
    // A line too long to read is passed over even when it comes in pieces; what follows reads.
    ProToolsSessionText::Reader reader;
    // On its own this would be a valid line that sets the rate to 30. The first rate found holds,
    // so the 25 at the end shows that the start of the long line was thrown away with the rest of
    // it.
    reader.addText(QStringLiteral("TIMECODE FORMAT:\t30 Frame"));
    reader.addText(longLine);
    // The line feed at the start ends the long line; what comes after it is a line of its own.
    reader.addText(QStringLiteral("\nTIMECODE FORMAT:\t25 Frame\n"));
    EXPECT_EQ(reader.finish().fps, 25);
}

// A UTF-16 text decodes to its characters, without its byte-order mark; only a text cut inside a
// unit ends with a replacement character.
TEST(LegacyTextDecoding, Utf16TextEndsWithReplacementOnlyWhenCut)
{
    // The third text has no byte-order mark and is recognised by where its zero bytes stand. The
    // last has five bytes, so after the mark and one full unit a single byte is left over, which
    // becomes the replacement character.
    const struct
    {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xff\xfe" "a\0\n\0", 6), QStringLiteral("a\n")},
        {QByteArray("\xfe\xff" "\0a\0\n", 6), QStringLiteral("a\n")},
        {QByteArray("a\0b\0", 4), QStringLiteral("ab")},
        {QByteArray("\xff\xfe" "a\0b", 5), QStringLiteral("a") + QChar(QChar::ReplacementCharacter)},
    };
    // The bytes are shown in hex because they contain zeros and don't print as text.
    for (const auto &c : cases)
        EXPECT_EQ(LegacyTextDecoding::decodeSessionText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

// The encoding is chosen over the whole file (its last byte can rule UTF-8 out), a piece at a time.
TEST(LegacyTextDecoding, EncodingChosenOverPieces)
{
    using LegacyTextDecoding::Encoding;
    // Each of the Mac Roman cases breaks UTF-8 in its own way: a lead byte with nothing after it,
    // a slash encoded in two bytes, the surrogate U+D800, and U+110000, which is past the last
    // code point. A check that looked just at lead and continuation bytes would accept the last
    // three.
    const struct
    {
        QByteArray bytes;
        Encoding encoding;
    } cases[] = {
        {"plain\n", Encoding::Utf8},
        {"caf\xc3\xa9 \xe2\x80\x99 \xf0\x9f\x8c\x8a\n", Encoding::Utf8},
        {"ends cut \xc3", Encoding::MacRoman},
        {"overlong \xc0\xaf\n", Encoding::MacRoman},
        {"surrogate \xed\xa0\x80\n", Encoding::MacRoman},
        {"beyond \xf4\x90\x80\x80\n", Encoding::MacRoman},
        {"a\xe9\r\n", Encoding::Windows1252},
        {QByteArray("\xff\xfe" "a\0b", 5), Encoding::Utf16LE},
        {QByteArray("\0a\0b", 4), Encoding::Utf16BE},
    };
    for (const auto &c : cases) {
        // Single bytes cut inside each multi-byte sequence, three bytes cut in some of them, and
        // the full size is the uncut reference.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), c.bytes.size()}) {
            // The bytes are gone through twice. The decoder needs the encoding from the start, and
            // that isn't settled until the last byte has been added to the guess.
            LegacyTextDecoding::EncodingGuess guess;
            // sliced requires a range inside the data, so the last piece is shortened to what is
            // left.
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                guess.add(QByteArrayView(c.bytes).sliced(at, std::min(piece, c.bytes.size() - at)));
            EXPECT_EQ(guess.encoding(), c.encoding) << c.bytes.toStdString() << " in pieces of " << piece;
            LegacyTextDecoding::PieceDecoder decoder(guess.encoding());
            QString text;
            for (qsizetype at = 0; at < c.bytes.size(); at += piece)
                text += decoder.decode(QByteArrayView(c.bytes).sliced(at, std::min(piece, c.bytes.size() - at)));
            // finish gives what the decoder still holds back, such as the odd last byte of the cut
            // UTF-16 case. Leaving it out would lose the replacement character that decoding in
            // one go produces.
            EXPECT_EQ(text + decoder.finish(), LegacyTextDecoding::decodeSessionText(c.bytes)) << piece;
        }
    }
}

} // namespace
