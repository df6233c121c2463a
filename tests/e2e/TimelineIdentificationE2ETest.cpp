// Clip identification against the real media processor: clips it generates carry provenance
// tags, are named and placed as timelines name them, and are found by the cascade's rules.
#include "core/media/PHashIndex.h"
#include "core/media/PHashManager.h"
#include "core/records/Library.h"
#include "core/timeline/IdentificationServices.h"
#include "core/timeline/TimelineAnalysis.h"

#include "MediaToolTest.h"

namespace {

class TimelineIdentificationE2ETest : public MediaToolTest
{
protected:
    QString clip(const QString &path, const QString &comment = {})
    {
        QStringList args = lavfi("testsrc=size=160x120:rate=25:duration=2") + QStringList{"-c:v", "libx264", "-preset", "ultrafast"};
        if (!comment.isEmpty())
            args += QStringList{"-metadata", "comment=" + comment};
        return generate(path, args);
    }

    AnalysisContext context()
    {
        AnalysisContext c;
        c.logPath = writeFile("library/_library/Corvantis_downloads.csv",
                              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
                              "2024-01-01 10:00,u,\"Tagger\",\"Tagged\",\"https://www.youtube.com/watch?v=e2eTagged01\",20240101,"
                              "e2eTagged01,\"tagged_original.mp4\",\"\",\n"
                              "2024-01-02 10:00,u,\"Plain\",\"Untagged\",\"https://www.youtube.com/watch?v=e2ePlain001\",20240102,"
                              "e2ePlain001,\"untagged.mp4\",\"\",\n"
                              "2024-01-03 10:00,u,\"Other\",\"Elsewhere\",\"https://vimeo.com/1\",20240103,e2eVimeo001,"
                              "\"vimeo.mp4\",\"\",\n"
                              "2024-01-04 10:00,u,\"Seen\",\"Seen\",\"https://www.youtube.com/watch?v=e2eVisual01\",20240104,"
                              "e2eVisual01,\"logged_visual.mp4\",\"\",\n");
        c.services = IdentificationServices::live(library());
        c.services.learnHashes = nullptr; // nothing is learned from a test's clips
        c.readers = TimelineAnalysis::builtInReaders();
        return c;
    }

    static const MatchedSource *find(const AnalysisResult &result, const QString &name)
    {
        for (const MatchedSource &source : result.sources)
            if (source.filename == name)
                return &source;
        return nullptr;
    }
};

TEST_F(TimelineIdentificationE2ETest, TaggedClipsBehindARelativeReaperPathAreFound)
{
    const QString tag = "crvt-src:https://www.youtube.com/watch?v=e2eTagged01";
    clip(homePath("project/media/tagged.mp4"), tag);
    clip(homePath("project/media/concat:clip.mp4"), tag);
    clip(homePath("project/media/untagged.mp4"));
    clip(homePath("project/media/vimeo.mp4"), "crvt-src:https://vimeo.com/1");
    QString items;
    int at = 0;
    for (const char *name : {"tagged.mp4", "concat:clip.mp4", "untagged.mp4", "vimeo.mp4"}) {
        items += QStringLiteral("    <ITEM\n      POSITION %1\n      LENGTH 1\n      <SOURCE VIDEO\n        FILE \"media/%2\"\n"
                                "      >\n    >\n")
                     .arg(at++)
                     .arg(QLatin1String(name));
    }
    const QString project = writeFile("project/cut.rpp", ("<REAPER_PROJECT 0.1 \"7.0\"\n  TIMEMODE 0 5 -1 25\n  <TRACK\n"
                                                          + items + "  >\n>\n").toUtf8());
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(project, context());
    ASSERT_TRUE(outcome.result.has_value());
    const AnalysisResult &result = *outcome.result;
    EXPECT_TRUE(result.unidentifiedFiles.isEmpty()) << result.unidentifiedFiles.join(", ").toStdString();
    ASSERT_EQ(result.sources.size(), 4);
    for (const char *name : {"tagged.mp4", "concat:clip.mp4"}) {
        const MatchedSource *source = find(result, name);
        ASSERT_NE(source, nullptr) << name;
        EXPECT_EQ(source->identifiedBy, IdentificationMethod::FileTag) << name;
        EXPECT_EQ(source->videoId, "e2eTagged01");
        EXPECT_EQ(source->displayName, "Tagger");
        EXPECT_EQ(source->sourceURL, "https://www.youtube.com/watch?v=e2eTagged01");
    }
    EXPECT_EQ(find(result, "untagged.mp4")->identifiedBy, IdentificationMethod::Rescued);
    EXPECT_EQ(find(result, "vimeo.mp4")->identifiedBy, IdentificationMethod::Rescued);
    EXPECT_EQ(find(result, "vimeo.mp4")->videoId, "e2eVimeo001");
}

TEST_F(TimelineIdentificationE2ETest, AReencodedCopyOfALoggedClipIsAVisualMatch)
{
    const QString original = generate(homePath("library/logged_visual.mp4"),
                                      lavfi("testsrc=size=320x240:rate=25:duration=3") + QStringList{"-pix_fmt", "yuv420p", "-c:v", "libx264"});
    const QString copy = generate(homePath("project/renamed copy.mp4"),
                                  {"-i", original, "-vf", "scale=160:120", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    const QString other = generate(homePath("project/different.mp4"), lavfi("mandelbrot=size=320x240:rate=25")
                                                                          + QStringList{"-t", "3", "-pix_fmt", "yuv420p", "-c:v", "libx264"});
    const auto hashes = PHashManager::computeHashes(original);
    ASSERT_TRUE(hashes.has_value());
    AnalysisContext c = context();
    c.services.loadHashIndex = [&hashes] {
        return PHashIndex::Index{{QString(PHashIndex::versionKey), QString(PHashIndex::currentVersion)},
                                   {"e2eVisual01", PHashIndex::serialize(*hashes)}};
    };
    TimelineParseResult parsed;
    parsed.files = {{"a", "renamed copy.mp4", "file://" + copy}, {"b", "different.mp4", other}};
    parsed.clipUsages = {{"a", {{0, 50}}}, {"b", {{50, 100}}}};
    const auto result = TimelineAnalysis::processParseResult(parsed, "cut.xml", std::nullopt, homePath("project"), c);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->sources.size(), 1);
    EXPECT_EQ(result->sources.first().identifiedBy, IdentificationMethod::VisualMatch);
    EXPECT_EQ(result->sources.first().videoId, "e2eVisual01");
    EXPECT_EQ(result->sources.first().originalFilename, "logged_visual.mp4");
    EXPECT_EQ(result->unidentifiedFiles, QStringList{"different.mp4"});
}

} // namespace
