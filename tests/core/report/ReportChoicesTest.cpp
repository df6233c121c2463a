/*
 * Checks the small decisions a report rests on: the text form of each choice, whether the filter
 * row is offered, which sources a filter or the untagged list keeps, and how titles, placeholder
 * names and frame rates are normalised. The tests on sources fill a ReportState by hand, mostly
 * through source(), and pass it to the function under test. Lists are compared through titles(),
 * so a title stands for its source there, and both content and order have to match. No state
 * passes from one test to the next.
 */
#include "core/report/ReportSources.h"

#include <gtest/gtest.h>

using namespace ProjectAnalysis;

namespace {

// The address is filled in for every source made here, so a test that needs a source without one
// must clear sourceURL itself. No original-source record is set.
MatchedSource source(const QString &title, IdentificationMethod method)
{
    MatchedSource s;
    s.fullTitle = title;
    s.identifiedBy = method;
    s.sourceURL = QStringLiteral("https://example.org/") + title;
    return s;
}

QStringList titles(const QList<MatchedSource> &sources)
{
    QStringList out;
    for (const MatchedSource &s : sources)
        out.append(s.fullTitle);
    return out;
}

} // namespace

TEST(ReportChoicesTest, TextsRoundTripAndUnknownTextsGiveNoCase)
{
    // The loops walk the lists of all choices, so a choice missing from its list is not checked
    // here. A text that is not recognised gives an empty result, which equals no choice and fails
    // the comparison.
    for (const auto format : allReportFormats)
        EXPECT_EQ(fromString<ReportFormat>(toString(format)), format);
    for (const auto style : allCitationStyles)
        EXPECT_EQ(fromString<CitationStyle>(toString(style)), style);
    for (const auto filter : allConfidenceFilters)
        EXPECT_EQ(fromString<ConfidenceFilter>(toString(filter)), filter);

    EXPECT_EQ(toString(ReportFormat::TimelineMap), QStringLiteral("map"));
    EXPECT_EQ(toString(ConfidenceFilter::VisualMatch), QStringLiteral("visual"));
    // The style word of a saved citations file keeps its capitals.
    EXPECT_EQ(toString(CitationStyle::Mla), QStringLiteral("MLA"));
    EXPECT_EQ(toString(CitationStyle::Plain), QStringLiteral("Plain"));
    // Near misses: the enumerator's spelling instead of "map", a style in small letters, and a
    // filter written out as two words. The match is exact, including case.
    EXPECT_FALSE(fromString<ReportFormat>(QStringLiteral("timelineMap")));
    EXPECT_FALSE(fromString<CitationStyle>(QStringLiteral("mla")));
    EXPECT_FALSE(fromString<ConfidenceFilter>(QStringLiteral("visual match")));
}

TEST(ReportChoicesTest, FormatDescriptions)
{
    EXPECT_EQ(formatDescription(ReportFormat::Detailed),
              QStringLiteral("full report with filenames, exact timecodes, and number of appearances.\n"
                             "great for newsrooms with legal requirements, or any accountability/compliance needs."));
    // Only the two ends of the second line are compared, so the address between them can change
    // without breaking the test. The size is asserted first because compact[1] needs a second
    // line.
    const QStringList compact = formatDescription(ReportFormat::Compact).split(u'\n');
    ASSERT_EQ(compact.size(), 2);
    EXPECT_TRUE(compact[1].startsWith(QStringLiteral("or use the source URLs with a bibliography generator (like https://")));
    EXPECT_TRUE(compact[1].endsWith(QStringLiteral(") to get AP/Chicago/etc style for a research paper.")));
    EXPECT_EQ(formatDescription(ReportFormat::TimelineMap),
              QStringLiteral("visual map of where each source appears in your timeline."));
}

TEST(ReportChoicesTest, FilterRowIsOfferedForRescuedVisualOrUnidentified)
{
    struct Case
    {
        const char *name;
        QList<IdentificationMethod> main;
        QList<IdentificationMethod> audio;
        QStringList unidentified;
        bool offered;
    };
    using M = IdentificationMethod;
    // Each row isolates one condition. One unidentified file is enough without any source, and one
    // rescued or visual source is enough among exact ones, but a rescued source in the audio list
    // leaves the answer at false.
    const QList<Case> cases{
        {"nothing at all", {}, {}, {}, false},
        {"exact matches only", {M::Filename, M::FileTag, M::Sidecar, M::Stock}, {}, {}, false},
        {"one unidentified file alone", {}, {}, {QStringLiteral("a.mov")}, true},
        {"a rescued main source", {M::Filename, M::Rescued}, {}, {}, true},
        {"a visual match", {M::VisualMatch}, {}, {}, true},
        {"a rescued audio source does not count", {M::Filename}, {M::Rescued}, {}, false},
    };
    for (const Case &c : cases) {
        // A new state for each row keeps the sources of one case from deciding the next.
        ReportState state;
        for (const auto method : c.main)
            state.result.sources.append(source(QStringLiteral("m"), method));
        for (const auto method : c.audio)
            state.result.audioSources.append(source(QStringLiteral("a"), method));
        state.result.unidentifiedFiles = c.unidentified;
        // The row's name is streamed out because the compared values are bare booleans and would
        // not tell which case failed.
        EXPECT_EQ(hasRescuedOrVisual(state), c.offered) << c.name;
    }
}

TEST(ReportChoicesTest, UntaggedSourcesHaveNeitherRecordNorAddress)
{
    ReportState state;
    MatchedSource recordNoAddress = source(QStringLiteral("record"), IdentificationMethod::Sidecar);
    recordNoAddress.sourceURL.clear();
    // A record with no field filled in still counts as a record: its presence decides, not its
    // content. This source therefore stays out of the untagged list although its address is empty.
    recordNoAddress.originalSource = OriginalSource{};
    MatchedSource addressOnly = source(QStringLiteral("address"), IdentificationMethod::Filename);
    MatchedSource bare = source(QStringLiteral("bare"), IdentificationMethod::Filename);
    bare.sourceURL.clear();
    MatchedSource bareAudio = source(QStringLiteral("bare audio"), IdentificationMethod::Filename);
    bareAudio.sourceURL.clear();
    // Has neither record nor address, like the two bare sources before it, yet is not expected in
    // the result: stock sources are not looked at.
    MatchedSource bareStock = source(QStringLiteral("bare stock"), IdentificationMethod::Stock);
    bareStock.sourceURL.clear();
    // The audio list is filled before the main one, while the expected result has "bare" before
    // "bare audio". The order comes from the function, main sources first.
    state.result.audioSources = {bareAudio};
    state.result.sources = {recordNoAddress, bare, addressOnly};
    state.result.stockSources = {bareStock};

    EXPECT_EQ(titles(untaggedSources(state)), (QStringList{QStringLiteral("bare"), QStringLiteral("bare audio")}));
}

TEST(ReportChoicesTest, FilteredSourcesKeepOrderPerFilter)
{
    using M = IdentificationMethod;
    ReportState state;
    // The two rescued sources are kept apart by others, so the expected r1, r2 shows that
    // filtering keeps the original order. Each identification method appears at least once.
    state.result.sources = {source(QStringLiteral("f"), M::Filename), source(QStringLiteral("r1"), M::Rescued),
                            source(QStringLiteral("t"), M::FileTag), source(QStringLiteral("v"), M::VisualMatch),
                            source(QStringLiteral("s"), M::Stock), source(QStringLiteral("c"), M::Sidecar),
                            source(QStringLiteral("r2"), M::Rescued)};
    // Present so that the Unidentified filter has something to refer to. It still yields no
    // sources, since unidentified files are plain names and not MatchedSource entries.
    state.result.unidentifiedFiles = {QStringLiteral("x.mov")};

    // Exact covers four methods: file name, file tag, stock and sidecar. Together Exact, Rescued
    // and VisualMatch account for all seven sources, with none in two groups.
    const QList<std::pair<ConfidenceFilter, QStringList>> cases{
        {ConfidenceFilter::All, {QStringLiteral("f"), QStringLiteral("r1"), QStringLiteral("t"), QStringLiteral("v"), QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("r2")}},
        {ConfidenceFilter::Exact, {QStringLiteral("f"), QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("c")}},
        {ConfidenceFilter::Rescued, {QStringLiteral("r1"), QStringLiteral("r2")}},
        {ConfidenceFilter::VisualMatch, {QStringLiteral("v")}},
        {ConfidenceFilter::Unidentified, {}},
    };
    for (const auto &[filter, expected] : cases) {
        state.confidenceFilter = filter;
        EXPECT_EQ(titles(filteredSources(state)), expected) << qPrintable(toString(filter));
    }

    // A filter that leaves nothing.
    state.result.sources = {source(QStringLiteral("f"), M::Filename)};
    state.confidenceFilter = ConfidenceFilter::VisualMatch;
    EXPECT_TRUE(filteredSources(state).isEmpty());
}

TEST(ReportChoicesTest, TitleLosesOnlyAMediaExtension)
{
    // Only a known media extension at the very end is cut, whatever its case, and only one:
    // "song.final.wav" keeps ".final". A dot inside a title, an unknown extension such as ".txt",
    // or an extension followed by a slash leaves the text whole.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("clip.mp4"), QStringLiteral("clip")},
        {QStringLiteral("clip.MOV"), QStringLiteral("clip")},
        {QStringLiteral("song.final.wav"), QStringLiteral("song.final")},
        {QStringLiteral("photo.JPeg"), QStringLiteral("photo")},
        {QStringLiteral("Dr. Who clip"), QStringLiteral("Dr. Who clip")},
        {QStringLiteral("U.S. Open highlights"), QStringLiteral("U.S. Open highlights")},
        {QStringLiteral("notes.txt"), QStringLiteral("notes.txt")},
        {QStringLiteral("no extension"), QStringLiteral("no extension")},
        {QStringLiteral("folder.mp4/inner"), QStringLiteral("folder.mp4/inner")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto &[title, expected] : cases)
        EXPECT_EQ(titleWithoutMediaExtension(title), expected) << qPrintable(title);
}

TEST(ReportChoicesTest, PlaceholderNamesAreExact)
{
    // An empty name is a placeholder too. The comparison neither trims nor folds case, so "unknown
    // " with a trailing blank and "UNKNOWN" count as real names.
    for (const char *name : {"", "adopted", "Unknown", "unknown"})
        EXPECT_TRUE(isPlaceholderName(QString::fromUtf8(name))) << name;
    for (const char *name : {"UNKNOWN", "Adopted", "unknown ", "@name"})
        EXPECT_FALSE(isPlaceholderName(QString::fromUtf8(name))) << name;
}

TEST(ReportChoicesTest, FrameRateBelowOneCountsAsTwentyFour)
{
    for (const qint64 fps : {0LL, -5LL})
        EXPECT_EQ(usableFrameRate(fps), 24);
    // 1 is the smallest rate kept as it is; 0 and anything negative are replaced.
    EXPECT_EQ(usableFrameRate(1), 1);
    EXPECT_EQ(usableFrameRate(30), 30);
}
