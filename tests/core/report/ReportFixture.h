/*
 * Builds fixed input for report tests: state() returns a filled ReportState and env() the
 * ReportEnv that goes with it. Both return by value, so a test may change its own copy freely.
 * Inside state() each source is filled on its own and copied into the result lists at the end.
 * Fields that are not set keep their defaults, and those gaps are part of the test data. The
 * functions are inline so that more than one test file can include the header.
 */
#pragma once

#include "core/report/ReportState.h"

// One analysed timeline that touches every branch of the text reports: placeholder names, sources
// with and without an original-source record, the rescued and visual notes, an empty address,
// audio, stock and unidentified files on unavailable volumes.
namespace ReportFixture {

// Sets only what the records here have in common. Callers add a creator or studio afterwards
// through originalSource, which must hold the record before it is dereferenced.
inline OriginalSource record(SourceCategory category, const QString &title, const QString &year)
{
    OriginalSource r;
    r.keyType = QStringLiteral("video_id");
    r.sourceType = category;
    r.title = title;
    r.year = year;
    return r;
}

inline ProjectAnalysis::ReportState state()
{
    using M = IdentificationMethod;
    ProjectAnalysis::ReportState state;
    AnalysisResult &result = state.result;
    result.projectName = QStringLiteral("Harbour Night");
    result.timelineName = QStringLiteral("Cut 3");
    // A number of its own, not the sum of the lists below, which hold 3 main, 2 audio, 2 stock and
    // 5 unidentified entries, 12 in all.
    result.totalFiles = 14;
    result.fps = 25;
    result.parseTimeMs = 1234;
    result.hasAnalyzed = true;

    MatchedSource rescued;
    rescued.displayName = QStringLiteral("Unknown");
    rescued.fullTitle = QStringLiteral("harbour lights.mp4");
    rescued.filename = QStringLiteral("harbour lights_1.mov");
    rescued.videoId = QStringLiteral("dQw4w9WgXcQ");
    rescued.sourceURL = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    rescued.downloadDate = QStringLiteral("2026-11-02 14:05:33");
    // The comma inside the label is a character that a comma-separated report has to quote.
    rescued.label = QStringLiteral("night, harbour");
    // Pairs of frame numbers. Their differences, 50 and 1501, add up to 1551 frames, or 62.04
    // seconds at 25 frames a second, so the total passes one minute.
    rescued.timelineAppearances = {{0, 50}, {100, 1601}};
    rescued.identifiedBy = M::Rescued;
    rescued.originalFilename = QStringLiteral("harbour lights [dQw4w9WgXcQ].mp4");

    MatchedSource visual;
    visual.displayName = QStringLiteral("@greyhollow");
    // The dot here does not start a media extension, so the title must survive whole. This source
    // has no address and no appearances, but it does carry a record.
    visual.fullTitle = QStringLiteral("Dr. Who clip");
    visual.filename = QStringLiteral("lantern.mp4");
    visual.videoId = QStringLiteral("-abc_123xyz");
    visual.downloadDate = QStringLiteral("2026-10-30");
    visual.originalSource = record(SourceCategory::FilmTV, QStringLiteral("The Lantern Keeper"), QStringLiteral("1997"));
    visual.originalSource->studio = QStringLiteral("Greyhollow");
    visual.identifiedBy = M::VisualMatch;
    visual.originalFilename = QStringLiteral("lantern keeper.mp4");

    MatchedSource adopted;
    adopted.displayName = QStringLiteral("adopted");
    adopted.filename = QStringLiteral("pier.mov");
    adopted.sourceURL = QStringLiteral("https://example.org/pier");
    // Title and year of the record are empty, fullTitle is not set and the display name is a
    // placeholder. That leaves the creator and the two file names to tell this source by.
    adopted.originalSource = record(SourceCategory::OriginalFootage, QString(), QString());
    adopted.originalSource->creator = QStringLiteral("Ines Marr");
    adopted.timelineAppearances = {{1500, 3000}};
    adopted.identifiedBy = M::Sidecar;
    adopted.originalFilename = QStringLiteral("pier original.mov");

    MatchedSource song;
    song.displayName = QStringLiteral("Tidewater");
    song.fullTitle = QStringLiteral("Low Tide.mp3");
    song.filename = QStringLiteral("low tide.mp3");
    song.videoId = QStringLiteral("s0ngId00001");
    song.sourceURL = QStringLiteral("https://tidewater.bandcamp.com/track/low-tide");
    // The download dates come in three lengths: with seconds, with minutes only as here, and as a
    // bare day.
    song.downloadDate = QStringLiteral("2026-11-01 08:00");
    song.label = QStringLiteral("music");
    song.timelineAppearances = {{0, 1499}};

    MatchedSource score;
    score.displayName = QStringLiteral("unknown");
    score.fullTitle = QStringLiteral("Night Score");
    score.filename = QStringLiteral("score.wav");
    // The record is what keeps this source off the untagged list, since it has no address. In this
    // state no main or audio source lacks both.
    score.originalSource = record(SourceCategory::Music, QStringLiteral("Night Score"), QStringLiteral("2019"));
    score.originalSource->creator = QStringLiteral("Ola Brenn");
    score.identifiedBy = M::Sidecar;

    MatchedSource getty;
    getty.displayName = QStringLiteral("Getty Images");
    getty.fullTitle = QStringLiteral("GettyImages-123456.mov");
    getty.filename = QStringLiteral("GettyImages-123456.mov");
    getty.sourceURL = QStringLiteral("https://www.gettyimages.com/detail/123456");
    getty.timelineAppearances = {{3000, 3125}};
    getty.identifiedBy = M::Stock;

    // The stock entry with neither address nor appearances, as a counterpart to the one above that
    // has both.
    MatchedSource pond;
    pond.displayName = QStringLiteral("Pond5");
    pond.fullTitle = QStringLiteral("Pond5 clip 998877");
    pond.filename = QStringLiteral("pond5_998877.mp4");
    pond.identifiedBy = M::Stock;

    // The lists take copies, so later changes to the local objects would not reach the result. The
    // rescued source has to stay first: the text-direction test rewrites sources.first() and
    // expects to find it in the reports.
    result.sources = {rescued, visual, adopted};
    result.audioSources = {song, score};
    result.stockSources = {getty, pond};
    // Covers each file group: a.MOV and e.mp4 are video, b.wav audio, d.jpeg image, and c, without
    // an extension, falls under other.
    result.unidentifiedFiles = {QStringLiteral("a.MOV"), QStringLiteral("b.wav"), QStringLiteral("c"),
                                QStringLiteral("d.jpeg"), QStringLiteral("e.mp4")};
    result.disconnectedVolumes = {QStringLiteral("Archive 2"), QStringLiteral("Field SSD")};
    return state;
}

inline ProjectAnalysis::ReportEnv env()
{
    ProjectAnalysis::ReportEnv env;
    // A fixed text instead of the current time, so a report that shows it reads the same on every
    // run.
    env.buildStamp = QStringLiteral("2026-12-01 09:30");
    env.makerAddress = QStringLiteral("https://example.org/maker");
    return env;
}

} // namespace ReportFixture
