/*
 * Tests the metadata step that runs the download engine before a download. arguments() asks for
 * twelve fields, one JSON value per line; parse() turns those lines into an Output with a status;
 * the title helpers replace titles that say little; run() ends in either a named item ready to
 * download or a failure with its texts. The run tests use a shell script as the engine and read
 * the outcome from the Result, the recorded item changes and the log. Line order is the contract
 * between arguments() and parse(), so a change to one needs the same change in the other.
 */
#include "StepFixture.h"

#include "core/download/MetadataProbe.h"
#include "core/records/FailedDownloadStore.h"
#include "core/tools/DownloadErrorClassifier.h"

#include <gtest/gtest.h>

using MetadataProbe::Output;

namespace {

// The engine's twelve lines for an ordinary video, each value printed as JSON.
QStringList videoLines()
{
    // The edits below reach fields by index: 0 id, 1 title, 2 uploader id, 3 channel, 4 uploader,
    // 5 upload date, 6 description, 7 video codec, 8 extension, 9 duration, 10 page address, 11
    // extractor. The values all differ, so two swapped fields cannot pass unnoticed.
    return {QStringLiteral(R"("abc123")"),
            QStringLiteral(R"("A title")"),
            QStringLiteral(R"("@maker")"),
            QStringLiteral(R"("Maker Channel")"),
            QStringLiteral(R"("Maker")"),
            QStringLiteral(R"("2024-03-01")"),
            QStringLiteral(R"("About it")"),
            QStringLiteral(R"("avc1.64001f")"),
            QStringLiteral(R"("mp4")"),
            QStringLiteral("12.5"),
            QStringLiteral(R"("https://video.example.org/watch/abc123")"),
            QStringLiteral(R"("Generic")")};
}

} // namespace

TEST(MetadataProbeArguments, PrintsTwelveFieldsAfterTheOptionsAndTheAddressLast)
{
    // The leading dash shows why -- has to stand before the address: without it the engine would
    // read the address as an option.
    QStringList arguments = MetadataProbe::arguments(QStringLiteral("-https://x.example/v"));
    // One --ignore-config, two switches, twelve --print pairs, the -- and the address: 1 + 2 + 24
    // + 2 = 29.
    ASSERT_EQ(arguments.size(), 29);
    // No configuration file may add options (an "--exec" would run a command per download).
    EXPECT_EQ(arguments.takeFirst(), QStringLiteral("--ignore-config"));
    // takeFirst() has removed one entry, so the template of field n now stands at 3 + 2n: the
    // date, field 5, at 13 and the description, field 6, at 15.
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{QStringLiteral("--no-playlist"), QStringLiteral("--no-warnings")}));
    // JSON per field: a value cannot hold the line break that would end its line.
    EXPECT_EQ(arguments.mid(2, 4), (QStringList{QStringLiteral("--print"), QStringLiteral("%(id)j"), QStringLiteral("--print"), QStringLiteral("%(title)j")}));
    EXPECT_EQ(arguments.at(13), QStringLiteral("%(upload_date>%Y-%m-%d)j"));
    EXPECT_EQ(arguments.at(15), QStringLiteral("%(description.:200)j"));
    EXPECT_EQ(arguments.mid(24, 4),
              (QStringList{QStringLiteral("--print"), QStringLiteral("%(extractor)j"), QStringLiteral("--"), QStringLiteral("-https://x.example/v")}));
}

TEST(MetadataProbeParse, ReadsFieldsFromBothEnds)
{
    const Output output = MetadataProbe::parse(videoLines());
    ASSERT_EQ(output.status, Output::Status::Parsed);
    const VideoMetadata &m = output.metadata;
    EXPECT_EQ(m.videoId, QStringLiteral("abc123"));
    EXPECT_EQ(m.title, QStringLiteral("A title"));
    EXPECT_EQ(m.uploaderId, QStringLiteral("@maker"));
    EXPECT_EQ(m.channel, QStringLiteral("Maker Channel"));
    EXPECT_EQ(m.uploader, QStringLiteral("Maker"));
    EXPECT_EQ(m.uploadDate, QStringLiteral("2024-03-01"));
    EXPECT_EQ(m.description, QStringLiteral("About it"));
    EXPECT_EQ(m.vcodec, QStringLiteral("avc1.64001f"));
    EXPECT_EQ(output.extension, QStringLiteral("mp4"));
    EXPECT_DOUBLE_EQ(m.duration, 12.5);
    EXPECT_EQ(m.webpageURL, QStringLiteral("https://video.example.org/watch/abc123"));
    EXPECT_EQ(m.extractor, QStringLiteral("Generic"));
}

TEST(MetadataProbeParse, LineCountsDescriptionsAndUnknownValues)
{
    struct Case
    {
        const char *name;
        // Changes a fresh copy of the good lines in place, so each case shows just its own
        // departure from them.
        std::function<void(QStringList &)> edit;
        Output::Status status;
        std::function<void(const Output &)> check;
    };
    // For cases where the status says it all; the loop calls check every time, and calling an
    // empty std::function would throw.
    const auto unchanged = [](const Output &) {};
    // Fewer than twelve lines is TooFewLines, an id that is null, blank or NA gives
    // MissingVideoId, and a line that is not a single plain JSON value gives Malformed. Doubtful
    // values in other fields do not fail the parse: an infinite duration becomes 0, and a date
    // such as 2024-02-30, which no calendar has, becomes NA. Twice twelve lines, as from a second
    // entry, still parse.
    const Case cases[] = {
        {"eleven lines", [](QStringList &l) { l.removeAt(6); }, Output::Status::TooFewLines,
         unchanged},
        {"no output", [](QStringList &l) { l.clear(); }, Output::Status::TooFewLines, unchanged},
        {"id NA", [](QStringList &l) { l[0] = QStringLiteral(R"("NA")"); }, Output::Status::MissingVideoId,
         unchanged},
        {"id null", [](QStringList &l) { l[0] = QStringLiteral("null"); }, Output::Status::MissingVideoId,
         unchanged},
        {"id blank", [](QStringList &l) { l[0] = QStringLiteral(R"("  \t")"); }, Output::Status::MissingVideoId,
         unchanged},
        {"description of three lines, one ending in a carriage return",
         [](QStringList &l) { l[6] = QStringLiteral(R"("first\r\n second\nthird ")"); }, Output::Status::Parsed,
         [](const Output &o) {
             // The carriage return and line feed together become one space and the space already
             // there stays, hence two after "first"; the space at the end is trimmed.
             EXPECT_EQ(o.metadata.description, QStringLiteral("first  second third"));
             EXPECT_EQ(o.metadata.extractor, QStringLiteral("Generic"));
             EXPECT_EQ(o.extension, QStringLiteral("mp4"));
         }},
        // A page's title with line breaks, shaped like the fields after it, stays a title.
        {"title with line breaks",
         [](QStringList &l) { l[1] = QStringLiteral(R"("Clip\n-2+3+cmd|calc\nNA\n-2+3+cmd|calc\n2001-01-01")"); },
         Output::Status::Parsed,
         [](const Output &o) {
             // The breaks are escapes inside one JSON string, so the title takes one line and the
             // later fields keep their places.
             EXPECT_EQ(o.metadata.title,
                       QStringLiteral("Clip\n-2+3+cmd|calc\nNA\n-2+3+cmd|calc\n2001-01-01"));
             EXPECT_EQ(o.metadata.uploaderId, QStringLiteral("@maker"));
             EXPECT_EQ(o.metadata.channel, QStringLiteral("Maker Channel"));
             EXPECT_EQ(o.metadata.uploader, QStringLiteral("Maker"));
             EXPECT_EQ(o.metadata.uploadDate, QStringLiteral("2024-03-01"));
             EXPECT_EQ(o.metadata.description, QStringLiteral("About it"));
         }},
        {"empty description", [](QStringList &l) { l[6] = QStringLiteral(R"("")"); }, Output::Status::Parsed,
         [](const Output &o) { EXPECT_FALSE(o.metadata.description); }},
        {"unknown fields",
         [](QStringList &l) {
             // NA is matched after trimming, so " NA " counts as unknown too, as do an empty text
             // and null.
             l[2] = QStringLiteral(R"("NA")");
             l[3] = QStringLiteral(R"(" NA ")");
             l[4] = QStringLiteral(R"("")");
             l[5] = QStringLiteral(R"("NA")");
             l[6] = QStringLiteral("null");
             l[9] = QStringLiteral(R"("NA")");
             l[11] = QStringLiteral(R"("NA")");
         },
         Output::Status::Parsed,
         [](const Output &o) {
             EXPECT_FALSE(o.metadata.uploaderId);
             EXPECT_FALSE(o.metadata.channel);
             EXPECT_FALSE(o.metadata.uploader);
             // Unlike the optional texts around it, an unknown date keeps the text NA.
             EXPECT_EQ(o.metadata.uploadDate, QStringLiteral("NA"));
             EXPECT_FALSE(o.metadata.description);
             EXPECT_EQ(o.metadata.duration, 0);
             EXPECT_FALSE(o.metadata.extractor);
         }},
        {"duration that is not finite", [](QStringList &l) { l[9] = QStringLiteral(R"("inf")"); },
         Output::Status::Parsed, [](const Output &o) { EXPECT_EQ(o.metadata.duration, 0); }},
        {"upload date that is not a day", [](QStringList &l) { l[5] = QStringLiteral(R"("-2+3+cmd|calc")"); },
         Output::Status::Parsed,
         [](const Output &o) { EXPECT_EQ(o.metadata.uploadDate, QStringLiteral("NA")); }},
        {"upload date of no real day", [](QStringList &l) { l[5] = QStringLiteral(R"("2024-02-30")"); },
         Output::Status::Parsed,
         [](const Output &o) { EXPECT_EQ(o.metadata.uploadDate, QStringLiteral("NA")); }},
        {"upload date with a control character", [](QStringList &l) { l[5] = QStringLiteral(R"("2024-03-01\u0000")"); },
         Output::Status::Parsed,
         [](const Output &o) { EXPECT_EQ(o.metadata.uploadDate, QStringLiteral("NA")); }},
        {"a second entry after the first", [](QStringList &l) { l += l; },
         Output::Status::Parsed,
         [](const Output &o) { EXPECT_EQ(o.metadata.extractor, QStringLiteral("Generic")); }},
        {"plain text line", [](QStringList &l) { l[3] = QStringLiteral("Maker Channel"); },
         Output::Status::Malformed, unchanged},
        {"two values on a line", [](QStringList &l) { l[1] = QStringLiteral(R"("a", "b")"); },
         Output::Status::Malformed, unchanged},
        {"an object where a text goes", [](QStringList &l) { l[4] = QStringLiteral(R"({"name": "x"})"); },
         Output::Status::Malformed, unchanged},
    };
    for (const Case &c : cases) {
        QStringList lines = videoLines();
        c.edit(lines);
        const Output output = MetadataProbe::parse(lines);
        EXPECT_EQ(output.status, c.status) << c.name;
        c.check(output);
    }
}

TEST(MetadataProbeTitle, GenericTitlesGiveWayToTheDescriptionOrTheHandle)
{
    struct Case
    {
        QString title;
        std::optional<QString> description;
        QString expected;
    };
    const QString longDescription = QString(120, QLatin1Char('d'));
    // The patterns respect case, so "video by someone" stays, and the number after "Video" counts
    // as generic with five digits but not with six. A generic title is replaced by the
    // description, with line breaks turned into spaces and at most 100 characters kept, or by the
    // handle plus "post" when there is none.
    const Case cases[] = {
        {QStringLiteral("Video by someone"), QStringLiteral("What happened"), QStringLiteral("What happened")},
        {QStringLiteral("Video by someone"), std::nullopt, QStringLiteral("maker post")},
        {QStringLiteral("Reel by someone"), longDescription, QString(100, QLatin1Char('d'))},
        {QStringLiteral("TikTok video #7123"), QStringLiteral("line\nbreak"), QStringLiteral("line break")},
        {QStringLiteral("Mastodon video #1"), std::nullopt, QStringLiteral("maker post")},
        {QStringLiteral("Video 12345"), std::nullopt, QStringLiteral("maker post")},
        {QStringLiteral("Video 123456"), std::nullopt, QStringLiteral("Video 123456")},
        {QStringLiteral("video by someone"), std::nullopt, QStringLiteral("video by someone")},
        {QStringLiteral("A real title"), QStringLiteral("desc"), QStringLiteral("A real title")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetadataProbe::usefulTitle(c.title, c.description, QStringLiteral("maker")),
                  c.expected)
            << c.title.toStdString();
}

TEST(MetadataProbeTitle, AListedTitleStandsInForTheFilesBaseName)
{
    // The path decodes to red one.mp4, base name "red one"; all after the # is a fragment and must
    // not reach the comparison.
    const QString entry = QStringLiteral(
        "http://127.0.0.1:8000/clips/red%20one.mp4#__youtubedl_smuggle=%7B%22force_videoid%22%3A+"
        "%22red-clip%22%7D");
    const QString listed = QStringLiteral("Red clip from the feed");
    struct Case
    {
        const char *name;
        QString title;
        QString listed;
        QString address;
        QString expected;
    };
    // The listed title is taken when the item's own is empty or equals the address's base name,
    // and then only if the listed one is not blank. The base name loses just its last suffix, so
    // a.b.webm gives a.b; an address without a file has none, and "watch" stays.
    const Case cases[] = {
        {"base name of a feed entry", QStringLiteral("red one"), listed, entry, listed},
        {"no title", QStringLiteral(""), listed, entry, listed},
        {"a title of its own", QStringLiteral("Red One, the film"), listed, entry, QStringLiteral("Red One, the film")},
        {"not from a listing", QStringLiteral("red one"), QStringLiteral(""), entry, QStringLiteral("red one")},
        {"blank listing", QStringLiteral("red one"), QStringLiteral("  "), entry, QStringLiteral("red one")},
        {"base name with a dot inside", QStringLiteral("a.b"), listed, QStringLiteral("https://x.example/a.b.webm"), listed},
        {"page without a file", QStringLiteral("watch"), listed, QStringLiteral("https://x.example/"), QStringLiteral("watch")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MetadataProbe::listedOrOwnTitle(c.title, c.listed, c.address), c.expected)
            << c.name;
    }
}

TEST(MetadataProbeTitle, AudioWithoutVideo)
{
    // "none" states that there is no video. NA leaves it open, and the extension decides: mp3 is
    // audio, webm may hold either. A real codec such as vp9 outweighs an audio extension.
    EXPECT_TRUE(MetadataProbe::isAudioWithoutVideo(QStringLiteral("none"), QStringLiteral("m4a")));
    EXPECT_TRUE(MetadataProbe::isAudioWithoutVideo(QStringLiteral("NA"), QStringLiteral("mp3")));
    EXPECT_FALSE(MetadataProbe::isAudioWithoutVideo(QStringLiteral("NA"), QStringLiteral("webm")));
    EXPECT_FALSE(MetadataProbe::isAudioWithoutVideo(QStringLiteral("vp9"), QStringLiteral("mp3")));
}

class MetadataProbeRunTest : public StepTest
{
protected:
    // A stand-in engine that prints the given lines and ends with the status.
    QString engine(const QStringList &lines, int status)
    {
        // Must not be counted as fields: the output_lines check further down expects 11 with this
        // text present.
        QByteArray body = "printf 'noise on standard error\\n' >&2\n";
        // Single quotes carry the JSON through the shell unchanged, so a line given here may not
        // hold a single quote itself.
        for (const QString &line : lines)
            body += "printf '%s\\n' '" + line.toUtf8() + "'\n";
        body += "exit " + QByteArray::number(status) + "\n";
        return script(QStringLiteral("yt-dlp"), body);
    }

    MetadataProbe::Result probe(const QString &enginePath)
    {
        ProcessRunner runner;
        return settle(MetadataProbe::run(&runner, enginePath, m_url, context()));
    }

    const QString m_url = QStringLiteral("https://video.example.org/watch/abc123");
};

TEST_F(MetadataProbeRunTest, SuccessNamesTheItemAndPreparesTheDownload)
{
    QStringList lines = videoLines();
    // Quoted by hand, as the line has to be JSON; 60 letters exceed the 40 that the row shows.
    lines[1] = QLatin1Char('"') + QString(60, QLatin1Char('t')) + QLatin1Char('"');
    const MetadataProbe::Result result = probe(engine(lines, 0));

    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.media.metadata.title, QString(60, QLatin1Char('t')));
    EXPECT_EQ(result.media.provenanceAddress,
              QStringLiteral("https://video.example.org/watch/abc123"));
    EXPECT_FALSE(result.media.names.handle.isEmpty());
    ASSERT_EQ(m_changes.size(), 2);
    // The row shows the title cut to 40 characters; the attribution keeps the whole of it.
    EXPECT_EQ(m_changes[0].title, QString(40, QLatin1Char('t')));
    EXPECT_EQ(m_item.fullTitle, QString(60, QLatin1Char('t')));
    EXPECT_EQ(m_item.state, DownloadState::downloading());
    EXPECT_EQ(m_item.progress, 0);
    EXPECT_EQ(m_item.statusMessage, QStringLiteral("Preparing download..."));

    const auto logged = events();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].persisted.message, QStringLiteral("metadata resolved"));
    // 12.5 seconds are logged as a whole number, with the fraction dropped.
    EXPECT_EQ(logged[0].persisted.details.value(QStringLiteral("duration")), QStringLiteral("12"));
    EXPECT_EQ(logged[0].persisted.details.value(QStringLiteral("extractor")), QStringLiteral("Generic"));
    EXPECT_TRUE(FailedDownloadStore::load().isEmpty());
}

TEST_F(MetadataProbeRunTest, FailuresGiveTheirTextsAndRecords)
{
    struct Case
    {
        const char *name;
        std::function<QString()> engine;
        const char *error;
        const char *status;
        // Empty when the failure is not to be recorded, as with an engine that could not be
        // started.
        std::optional<QString> record;
        const char *event;
    };
    QStringList naId = videoLines();
    naId[0] = QStringLiteral(R"("NA")");
    QStringList plain = videoLines();
    plain[1] = QStringLiteral("A title");
    // Exit status 1 fails the probe even with twelve good lines printed. Too few lines count as a
    // failed fetch, while a missing id and a line that is not JSON count as a failed parse, with
    // other texts.
    const Case cases[] = {
        {"non-zero exit", [&] { return engine(videoLines(), 1); },
         "couldn't connect. check the URL, or try the help/faq for more info.",
         "Metadata fetch failed", QStringLiteral("Metadata fetch failed"), "metadata fetch failed"},
        {"eleven lines", [&] { return engine(videoLines().mid(1), 0); },
         "couldn't connect. check the URL, or try the help/faq for more info.",
         "Metadata fetch failed", QStringLiteral("Metadata fetch failed"), "metadata fetch failed"},
        {"no video id", [&] { return engine(naId, 0); }, "Could not parse metadata",
         "Metadata parse failed", QStringLiteral("Metadata parse failed"), "metadata parse failed"},
        {"line that is not JSON", [&] { return engine(plain, 0); }, "Could not parse metadata",
         "Metadata parse failed", QStringLiteral("Metadata parse failed"), "metadata parse failed"},
        {"engine missing", [&] { return homePath(QStringLiteral("tools/missing")); },
         "couldn't connect. check the URL, or try the help/faq for more info.",
         "Metadata fetch failed", std::nullopt, "metadata fetch threw"},
    };
    for (const Case &c : cases) {
        const MetadataProbe::Result result = probe(c.engine());
        ASSERT_EQ(result.end, StepResult::End::Failed) << c.name;
        EXPECT_EQ(result.failure->errorText, QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(result.failure->statusText, QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(result.failure->failedDownloadError, c.record) << c.name;
        EXPECT_EQ(eventMessages().value(eventMessages().size() - 1), QString::fromUtf8(c.event))
            << c.name;
        // The probe leaves the row alone on failure; what to show travels in the failure, from
        // which itemChange() builds the change.
        EXPECT_TRUE(m_changes.isEmpty()) << c.name;
    }
    const auto counted = events();
    // Index 1 is the case of eleven lines, the second in the table.
    EXPECT_EQ(counted[1].persisted.details.value(QStringLiteral("output_lines")), QStringLiteral("11"));
}

TEST_F(MetadataProbeRunTest, AFailedProbeKeepsTheEnginesWordsForTheErrorLine)
{
    const MetadataProbe::Result result = probe(script(
        QStringLiteral("yt-dlp"),
        "echo 'ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found' >&2\nexit 1\n"));
    ASSERT_EQ(result.end, StepResult::End::Failed);
    const DownloadState state = *result.failure->itemChange().state;
    EXPECT_EQ(state.errorMessage(), MetadataProbe::connectFailedText);
    // The classifier gets the cause, which keeps the engine's own words; the fixed text is shared
    // by different failures and says nothing of a 404.
    EXPECT_EQ(classifyDownloadError(state.errorCause()).faqAnchor, QStringLiteral("error-unavailable"));
}

TEST_F(MetadataProbeRunTest, ACancelledProbeEndsWithoutATrace)
{
    // This engine would succeed, so the cancel alone accounts for the missing result.
    const QString enginePath = engine(videoLines(), 0);
    ProcessRunner runner;
    QFuture<MetadataProbe::Result> future =
        MetadataProbe::run(&runner, enginePath, m_url, context());
    // Clearing the flag is enough: the runner is not cancelled here, and the probe still has to
    // end as cancelled.
    m_current = false;
    const MetadataProbe::Result result = settle(future);
    EXPECT_TRUE(result.cancelled());
    EXPECT_FALSE(result.failure);
    EXPECT_TRUE(m_changes.isEmpty());
    EXPECT_TRUE(events().isEmpty());
}
