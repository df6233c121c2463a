/*
 * Runs the same downloads through two citation builders, the credits export and the source report,
 * and pins the text of each so that their differences are deliberate and visible. A Download holds
 * the common facts and turns itself into the input type of either builder. The report carries an
 * original-source record inside its input, whereas the export finds it through a lookup, which the
 * fixture backs with a store in a temporary home. The remaining tests cover the export's other
 * text forms and need no store.
 */
#include "TempHome.h"

#include "core/records/HistoryEntries.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "core/report/CitationsReport.h"
#include "core/report/CreditsText.h"
#include "core/report/SourceCitation.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace CreditsText;

namespace {

// One logged download, as both builders see it: a history row for the export, a matched source
// for the source report.
struct Download
{
    QString displayName = QStringLiteral("Ann Lee");
    // Reaches only the export, since source() does not copy it. With an empty display name the
    // export can therefore fall back to "annlee", while the report has only "Unknown" to offer.
    QString username = QStringLiteral("@annlee");
    QString title = QStringLiteral("Harbour Lights");
    QString url = QStringLiteral("https://www.youtube.com/watch?v=abc");
    // Differs from the upload date so that the text shows which one was used: the report cites the
    // download date, 5 Mar. 2024, and the export the upload date, 9 Nov. 2023.
    QString downloadDate = QStringLiteral("2024-03-05 14:20");
    QString uploadDate = QStringLiteral("2023-11-09");
    QString videoId = QStringLiteral("abc");
    QString filename = QStringLiteral("harbour.mp4");
    std::optional<OriginalSource> os;

    // The platform is derived from the address at the time of the call, so a row that changes the
    // address gets a matching platform. The record in os is not part of a history row and has to
    // reach the export through the lookup.
    HistoryEntry entry() const
    {
        HistoryEntry e;
        e.date = downloadDate;
        e.username = username;
        e.displayName = displayName;
        e.title = title;
        e.url = url;
        e.uploadDate = uploadDate;
        e.videoId = videoId;
        e.filename = filename;
        e.platform = HistoryEntries::derivePlatform(url);
        return e;
    }

    // Carries the record directly but neither the username nor the upload date, which accounts for
    // several of the differences pinned below.
    MatchedSource source() const
    {
        MatchedSource s;
        s.displayName = displayName;
        s.fullTitle = title;
        s.filename = filename;
        s.videoId = videoId;
        s.sourceURL = url;
        s.downloadDate = downloadDate;
        s.originalSource = os;
        return s;
    }
};

// Fills the same fields whatever the category, so differences between rows come from the
// category's form and not from the data. Fields such as the developer and platform stay unset,
// which is why the note for a game is just "Waves (2020)".
OriginalSource record(SourceCategory category)
{
    OriginalSource os;
    os.keyType = QStringLiteral("video_id");
    os.sourceType = category;
    os.title = QStringLiteral("Waves");
    os.year = QStringLiteral("2020");
    os.creator = QStringLiteral("Jo Park");
    os.provider = QStringLiteral("Pond5");
    os.agency = QStringLiteral("Ocean Media");
    os.assetId = QStringLiteral("12345");
    os.license = QStringLiteral("CC BY");
    os.addedDate = QStringLiteral("2024-03-05 14:20");
    return os;
}

const QString youtube = QStringLiteral("https://www.youtube.com/watch?v=abc");

class CreditsTextTest : public TempHomeTest
{
protected:
    // The export's citation of the download, its record (if any) held by a store in the
    // temporary home.
    QString exported(const Download &d, CitStyle style)
    {
        // Declared before the lookup that captures it by reference. The finished text is returned
        // as a string, so nothing refers to the store once the function ends.
        OriginalSourceStore store{library()};
        if (d.os) {
            // Stored under the video id because the history entry carries that same id, and the
            // lookup is asked with it.
            EXPECT_TRUE(store.appendEvent(d.videoId, *d.os));
        }
        const QString text = formatCitations({d.entry()}, style, [&store](const QString &videoId, const QString &filename) {
            return store.lookup(videoId, filename);
        });
        // The rows of a test share one video id, so a record left in place could be found by the
        // next row and add a note or replace its citation.
        if (d.os) {
            EXPECT_TRUE(store.deleteKey(d.videoId));
        }
        return text;
    }
};

// Joins the two enums by name. The result is dereferenced unchecked, so each CitStyle passed in
// must have a namesake in the report's enum; the reverse is not required, as the report's "Plain"
// shows.
ProjectAnalysis::CitationStyle reportStyle(CitStyle style)
{
    return *fromString<ProjectAnalysis::CitationStyle>(toString(style));
}

} // namespace

// Each row of the differences between the two builders, the same download through both.
TEST_F(CreditsTextTest, TheTwoBuildersDifferOnlyWhereTheirRulesSay)
{
    // Starts from the default download and applies one change, so a row shows only what sets it
    // apart.
    const auto with = [](auto change) {
        Download d;
        change(d);
        return d;
    };
    // Returns a second callable of the shape with() expects. The category is captured by value
    // because the inner callable runs after this call has returned.
    const auto withRecord = [](SourceCategory category) {
        return [category](Download &d) { d.os = record(category); };
    };
    // Besides the dates, the rows fix smaller rules. The report keeps the creator's own trailing
    // periods and adds one, while the export trims them first, so "Ann Lee..." gives "Ann Lee."
    // there. In notes the export leaves out the provider for music and the word "by" for other
    // works.
    const struct
    {
        const char *row;
        Download download;
        CitStyle style;
        QString report;
        QString exported;
    } cases[] = {
        {"same data, same citation", Download(), CitStyle::Mla,
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 5 Mar. 2024, ") + youtube + QStringLiteral("."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube + QStringLiteral(".")},
        {"creator when the display name is empty", with([](Download &d) { d.displayName.clear(); }), CitStyle::Apa,
         QStringLiteral("Unknown. (2024, March 5). Harbour Lights [Video]. YouTube. ") + youtube,
         QStringLiteral("annlee. (2023, November 9). Harbour Lights [Video]. YouTube. ") + youtube},
        {"a creator of \"@\" signs alone", with([](Download &d) { d.displayName = QStringLiteral("@@"); }),
         CitStyle::Mla, QStringLiteral("@@. \"Harbour Lights.\" YouTube, 5 Mar. 2024, ") + youtube + QStringLiteral("."),
         QStringLiteral(". \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube + QStringLiteral(".")},
        {"trailing periods of the creator", with([](Download &d) { d.displayName = QStringLiteral("Ann Lee..."); }),
         CitStyle::Mla, QStringLiteral("Ann Lee.... \"Harbour Lights.\" YouTube, 5 Mar. 2024, ") + youtube + QStringLiteral("."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube + QStringLiteral(".")},
        {"no upload date", with([](Download &d) { d.uploadDate.clear(); }), CitStyle::Apa,
         QStringLiteral("Ann Lee. (2024, March 5). Harbour Lights [Video]. YouTube. ") + youtube,
         QStringLiteral("Ann Lee. (n.d.). Harbour Lights [Video]. YouTube. ") + youtube},
        {"stock-agency address", with([](Download &d) { d.url = QStringLiteral("https://www.pond5.com/s/1"); }),
         CitStyle::Mla, QStringLiteral("Ann Lee. \"Harbour Lights.\" Pond5, 5 Mar. 2024, https://www.pond5.com/s/1."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" Online video, 9 Nov. 2023, https://www.pond5.com/s/1.")},
        {"stock agency in the brand table",
         with([](Download &d) { d.url = QStringLiteral("https://www.gettyimages.com/d/1"); }), CitStyle::Mla,
         QStringLiteral("Ann Lee. \"Harbour Lights.\" Getty Images, 5 Mar. 2024, https://www.gettyimages.com/d/1."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" Getty Images, 9 Nov. 2023, https://www.gettyimages.com/d/1.")},
        {"an image without a brand", with([](Download &d) {
             d.url = QStringLiteral("https://pics.example.net/1");
             // Both changes are needed: with a known platform the extension would not count. The
             // report reads ".heic" as an image, while the export stays with "Online video".
             d.filename = QStringLiteral("shot.heic");
         }),
         CitStyle::Apa, QStringLiteral("Ann Lee. (2024, March 5). Harbour Lights [Image]. Online image. https://pics.example.net/1"),
         QStringLiteral("Ann Lee. (2023, November 9). Harbour Lights [Video]. Online video. https://pics.example.net/1")},
        {"Chicago medium word", with([](Download &d) { d.url = QStringLiteral("https://soundcloud.com/a/b"); }),
         CitStyle::Chicago, QStringLiteral("Ann Lee. \"Harbour Lights.\" SoundCloud audio. March 5, 2024. https://soundcloud.com/a/b."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" SoundCloud video. November 9, 2023. https://soundcloud.com/a/b.")},
        {"APA medium without a record", with([](Download &d) { d.url = QStringLiteral("https://soundcloud.com/a/b"); }),
         CitStyle::Apa, QStringLiteral("Ann Lee. (2024, March 5). Harbour Lights [Audio]. SoundCloud. https://soundcloud.com/a/b"),
         QStringLiteral("Ann Lee. (2023, November 9). Harbour Lights [Video]. SoundCloud. https://soundcloud.com/a/b")},
        {"APA medium with a record", with([](Download &d) {
             d.url = QStringLiteral("https://soundcloud.com/a/b");
             // With a record the export also takes the medium from the platform and writes
             // "[Audio]"; the row above, with the same address and no record, expects "[Video]".
             d.os = record(SourceCategory::Game);
         }),
         CitStyle::Apa,
         QStringLiteral("Ann Lee. (2024, March 5). Harbour Lights [Audio]. SoundCloud. https://soundcloud.com/a/b "
         "Contains footage from Waves (2020)."),
         QStringLiteral("Ann Lee. (2023, November 9). Harbour Lights [Audio]. SoundCloud. https://soundcloud.com/a/b "
         "Contains footage from Waves (2020).")},
        {"the work in place of the video: no display name", with([](Download &d) {
             // The report needs a display name to cite the video and otherwise cites the work. The
             // export still has the username as creator, so it keeps the video and adds the note.
             d.displayName.clear();
             d.os = record(SourceCategory::Manual);
         }),
         CitStyle::Mla, QStringLiteral("Jo Park. \"Waves.\" 2020. ") + youtube + QStringLiteral("."),
         QStringLiteral("annlee. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube + QStringLiteral(". Contains footage from Waves (2020, Jo Park).")},
        {"the work in place of the video: no address", with([](Download &d) {
             // Without an address both builders turn to the work, and here their texts agree.
             d.url.clear();
             d.os = record(SourceCategory::Manual);
         }),
         CitStyle::Apa, QStringLiteral("Jo Park. (2020). Waves [Video]."), QStringLiteral("Jo Park. (2020). Waves [Video].")},
        {"stock asset id", with([](Download &d) {
             // Clearing the address is how this row and the next reach the work's own form, where
             // the export omits the asset id for stock and the Chicago license for music.
             d.url.clear();
             d.os = record(SourceCategory::Stock);
         }),
         CitStyle::Chicago, QStringLiteral("Jo Park. \"Waves.\" Ocean Media. ID 12345. 2020."), QStringLiteral("Jo Park. \"Waves.\" Ocean Media. 2020.")},
        {"Chicago music license", with([](Download &d) {
             d.url.clear();
             d.os = record(SourceCategory::Music);
         }),
         CitStyle::Chicago, QStringLiteral("Jo Park. \"Waves.\" Ocean Media. 2020. CC BY."), QStringLiteral("Jo Park. \"Waves.\" Ocean Media. 2020.")},
        {"music note", with(withRecord(SourceCategory::Music)), CitStyle::Mla,
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 5 Mar. 2024, ") + youtube
             + QStringLiteral(". Contains footage from Waves (2020, Jo Park, Pond5, Ocean Media)."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube
             + QStringLiteral(". Contains footage from Waves (2020, Jo Park, Ocean Media).")},
        {"other note", with(withRecord(SourceCategory::Manual)), CitStyle::Mla,
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 5 Mar. 2024, ") + youtube + QStringLiteral(". Contains footage from Waves (2020, by Jo Park)."),
         QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube + QStringLiteral(". Contains footage from Waves (2020, Jo Park).")},
    };
    for (const auto &c : cases) {
        // Both checks run for each row even if the first fails, so a change that affects both
        // builders shows up in full.
        EXPECT_EQ(ProjectAnalysis::formatCitation(c.download.source(), reportStyle(c.style)), c.report) << c.row;
        EXPECT_EQ(exported(c.download, c.style), c.exported) << c.row;
    }
}

TEST_F(CreditsTextTest, TextAroundTheEntries)
{
    Download second;
    second.title = QStringLiteral("Pier");
    second.videoId = QStringLiteral("def");
    second.url = QStringLiteral("https://vimeo.com/1");
    // Passed below with an empty lookup, which formatCitations accepts: the entries are then cited
    // without any records or notes.
    const QList<HistoryEntry> entries{Download().entry(), second.entry()};
    // Entries only, a blank line between them.
    EXPECT_EQ(formatCitations(entries, CitStyle::Mla, {}),
              QStringLiteral("Ann Lee. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube
                  + QStringLiteral(".\n\nAnn Lee. \"Pier.\" Vimeo, 9 Nov. 2023, https://vimeo.com/1."));
    // The source report adds the note and its footer; it has a style the export does not offer.
    ProjectAnalysis::ReportState state;
    state.result.sources = {Download().source(), second.source()};
    state.format = ProjectAnalysis::ReportFormat::Citations;
    // Only the end is compared, as this test is about the footer that the export does not write.
    EXPECT_TRUE(ProjectAnalysis::citationsReport(state, {}).endsWith(QStringLiteral("generated by Corvantis - ")));
    // Parsing gives an empty optional for a name the enum lacks, so adding a Plain style to the
    // export would make this fail.
    EXPECT_FALSE(fromString<CitStyle>(QStringLiteral("Plain")));
}

TEST(CreditsTextFormsTest, FormalReportAtAFixedClock)
{
    Download first;
    Download second;
    second.title = QStringLiteral("Pier");
    // An empty upload date removes its whole line from the second block instead of leaving a label
    // without a value.
    second.uploadDate.clear();
    second.url = QStringLiteral("https://vimeo.com/1");
    // The clock is an argument, so the heading can be compared exactly. Using the system time zone
    // keeps the wall-clock time at 09:05 wherever the test runs, and the single-digit hour checks
    // the zero padding.
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 5), QTimeZone::systemTimeZone());
    EXPECT_EQ(formatFormal({first.entry(), second.entry()}, now),
              QStringLiteral("SOURCE ATTRIBUTION REPORT\n"
                             "Generated: 2026-12-13 09:05\n"
                             "Total sources: 2\n"
                             "\n---\n\n"
                             "Title: Harbour Lights\n"
                             "Creator: Ann Lee (@annlee)\n"
                             "Platform: YouTube\n"
                             "URL: https://www.youtube.com/watch?v=abc\n"
                             "Upload Date: 2023-11-09\n"
                             "Downloaded: 2024-03-05 14:20\n"
                             "\n---\n\n"
                             "Title: Pier\n"
                             "Creator: Ann Lee (@annlee)\n"
                             "Platform: Vimeo\n"
                             "URL: https://vimeo.com/1\n"
                             "Downloaded: 2024-03-05 14:20"));
}

TEST(CreditsTextFormsTest, SourceListWritesADoubledAtOnce)
{
    Download doubled;
    // The list uses the username, not the display name, and writes one "@" before it: "@@ann"
    // becomes "@ann", and "@bo" keeps its single sign.
    doubled.username = QStringLiteral("@@ann");
    Download single;
    single.username = QStringLiteral("@bo");
    single.title = QStringLiteral("Pier");
    single.url = QStringLiteral("https://vimeo.com/1");
    EXPECT_EQ(formatYouTube({doubled.entry(), single.entry()}),
              QStringLiteral("Sources:\n- \"Harbour Lights\" by @ann (") + youtube + QStringLiteral(")\n- \"Pier\" by @bo (https://vimeo.com/1)"));
}

TEST(CreditsTextFormsTest, PreviewFollowsTheFormat)
{
    const QList<HistoryEntry> entries{Download().entry()};
    // Read once and given to both sides of the Formal comparison; two readings could fall in
    // different minutes and give different headings.
    const QDateTime now = QDateTime::currentDateTime();
    // No entries means an empty preview, even for Formal, which otherwise starts with a heading
    // and a count.
    EXPECT_EQ(preview({}, CreditFormat::Formal, CitStyle::Mla, {}, now), QString());
    EXPECT_EQ(preview(entries, CreditFormat::Youtube, CitStyle::Apa, {}, now), formatYouTube(entries));
    EXPECT_EQ(preview(entries, CreditFormat::Formal, CitStyle::Apa, {}, now), formatFormal(entries, now));
    EXPECT_EQ(preview(entries, CreditFormat::Academic, CitStyle::Apa, {}, now),
              formatCitations(entries, CitStyle::Apa, {}));
}

// A display name that a spreadsheet would read as a formula is logged behind an apostrophe; the
// citation names the creator without it.
TEST(CreditsTextFormsTest, GuardedDisplayNameIsCitedWithoutTheApostrophe)
{
    // Built through entryFromRow instead of Download::entry(), because the guarded values have to
    // pass through the conversion from a logged row. The designated initialisers must stay in the
    // order in which the members are declared.
    const HistoryEntry entry = HistoryEntries::entryFromRow({.downloadDate = QStringLiteral("2024-03-05 14:20"),
                                                             .row = {.handle = QStringLiteral("'@name"),
                                                                     .displayName = QStringLiteral("'@name"),
                                                                     .title = QStringLiteral("Harbour Lights"),
                                                                     .url = youtube,
                                                                     .uploadDate = QStringLiteral("2023-11-09"),
                                                                     .videoId = QStringLiteral("abc"),
                                                                     .filename = QStringLiteral("harbour.mp4")}});
    // Two marks have to go, in order: the apostrophe hides the "@", so "'@name" becomes "name"
    // only once both are removed.
    EXPECT_EQ(formatCitations({entry}, CitStyle::Mla, {}),
              QStringLiteral("name. \"Harbour Lights.\" YouTube, 9 Nov. 2023, ") + youtube + QStringLiteral("."));
}
