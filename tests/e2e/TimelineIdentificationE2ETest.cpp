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
    // Makes a two-second test clip. With no comment given, no metadata argument is passed, so the
    // clip carries no source address of its own and has to be recognised some other way.
    QString clip(const QString &path, const QString &comment = {})
    {
        QStringList args = lavfi(QStringLiteral("testsrc=size=160x120:rate=25:duration=2")) + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")};
        if (!comment.isEmpty())
            args += QStringList{QStringLiteral("-metadata"), QStringLiteral("comment=") + comment};
        return generate(path, args);
    }

    // Builds the surroundings of an analysis: a log of four downloads, the library's live services
    // and the built-in timeline readers. Each row serves one case. The first is logged as
    // tagged_original.mp4, a name no clip here has, so only the address in a tag can lead to it.
    // The second and third have the names of clips on the timeline, and the fourth is reached by
    // picture alone.
    AnalysisContext context()
    {
        AnalysisContext c;
        c.logPath = writeFile(QStringLiteral("library/_library/Corvantis_downloads.csv"),
                              "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n"
                              "2024-01-01 10:00,u,\"Tagger\",\"Tagged\",\"https://www.youtube.com/watch?v=e2eTagged01\",20240101,"
                              "e2eTagged01,\"tagged_original.mp4\",\"\",\n"
                              "2024-01-02 10:00,u,\"Plain\",\"Untagged\",\"https://www.youtube.com/watch?v=e2ePlain001\",20240102,"
                              "e2ePlain001,\"untagged.mp4\",\"\",\n"
                              "2024-01-03 10:00,u,\"Other\",\"Elsewhere\",\"https://vimeo.com/1\",20240103,e2eVimeo001,"
                              "\"vimeo.mp4\",\"\",\n"
                              "2024-01-04 10:00,u,\"Seen\",\"Seen\",\"https://www.youtube.com/watch?v=e2eVisual01\",20240104,"
                              "e2eVisual01,\"logged_visual.mp4\",\"\",\n");
        // The live set is taken first and single services are replaced afterwards; assigning the
        // live set later would undo the replacements.
        c.services = IdentificationServices::live(library());
        c.services.learnHashes = nullptr; // nothing is learned from a test's clips
        c.readers = TimelineAnalysis::builtInReaders();
        return c;
    }

    // Looks a source up by its name on the timeline, not by the logged original name. The pointer
    // refers into the given result, so it is valid only while that result lives; null means that
    // no source has the name.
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
    // The address after the prefix is the one in the log's first row, which is how the tag leads
    // to e2eTagged01.
    const QString tag = QStringLiteral("crvt-src:https://www.youtube.com/watch?v=e2eTagged01");
    clip(homePath(QStringLiteral("project/media/tagged.mp4")), tag);
    // ffmpeg reads a leading "concat:" as a protocol and not as part of a file name. This clip
    // checks that a file with such a name is still opened as a plain file.
    clip(homePath(QStringLiteral("project/media/concat:clip.mp4")), tag);
    clip(homePath(QStringLiteral("project/media/untagged.mp4")));
    // This clip has a tag too, but with a Vimeo address. It is still expected to come out as
    // Rescued, like the untagged clip, and not as FileTag.
    clip(homePath(QStringLiteral("project/media/vimeo.mp4")), QStringLiteral("crvt-src:https://vimeo.com/1"));
    QString items;
    int at = 0;
    for (const char *name : {"tagged.mp4", "concat:clip.mp4", "untagged.mp4", "vimeo.mp4"}) {
        // The items lie end to end, at positions 0, 1, 2 and 3 with a length of 1 each. The FILE
        // path is relative, so the analysis has to resolve it before any tag can be read.
        items += QStringLiteral("    <ITEM\n      POSITION %1\n      LENGTH 1\n      <SOURCE VIDEO\n        FILE \"media/%2\"\n"
                                "      >\n    >\n")
                     .arg(at++)
                     .arg(QLatin1String(name));
    }
    // The project is written beside the media folder, which makes "media/tagged.mp4" resolve from
    // the project's own location.
    const QString project = writeFile(QStringLiteral("project/cut.rpp"), (QStringLiteral("<REAPER_PROJECT 0.1 \"7.0\"\n  TIMEMODE 0 5 -1 25\n  <TRACK\n")
                                                          + items + QStringLiteral("  >\n>\n")).toUtf8());
    const AnalysisOutcome outcome = TimelineAnalysis::analyzeFile(project, context());
    ASSERT_TRUE(outcome.result.has_value());
    const AnalysisResult &result = *outcome.result;
    EXPECT_TRUE(result.unidentifiedFiles.isEmpty()) << result.unidentifiedFiles.join(QStringLiteral(", ")).toStdString();
    // Two of the clips lead to the same video id, yet four sources are expected: the result keeps
    // an entry for each file and does not merge them by video.
    ASSERT_EQ(result.sources.size(), 4);
    for (const char *name : {"tagged.mp4", "concat:clip.mp4"}) {
        const MatchedSource *source = find(result, QString::fromUtf8(name));
        ASSERT_NE(source, nullptr) << name;
        EXPECT_EQ(source->identifiedBy, IdentificationMethod::FileTag) << name;
        EXPECT_EQ(source->videoId, QStringLiteral("e2eTagged01"));
        // The tag holds only an address, so the display name must have come from the matching log
        // row.
        EXPECT_EQ(source->displayName, QStringLiteral("Tagger"));
        EXPECT_EQ(source->sourceURL, QStringLiteral("https://www.youtube.com/watch?v=e2eTagged01"));
    }
    EXPECT_EQ(find(result, QStringLiteral("untagged.mp4"))->identifiedBy, IdentificationMethod::Rescued);
    EXPECT_EQ(find(result, QStringLiteral("vimeo.mp4"))->identifiedBy, IdentificationMethod::Rescued);
    // The id comes from the third log row, whose filename vimeo.mp4 is also the clip's name.
    EXPECT_EQ(find(result, QStringLiteral("vimeo.mp4"))->videoId, QStringLiteral("e2eVimeo001"));
}

TEST_F(TimelineIdentificationE2ETest, AReencodedCopyOfALoggedClipIsAVisualMatch)
{
    const QString original = generate(homePath(QStringLiteral("library/logged_visual.mp4")),
                                      lavfi(QStringLiteral("testsrc=size=320x240:rate=25:duration=3")) + QStringList{QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")});
    // Scaling from 320x240 to 160x120 and encoding again changes the file's bytes but keeps the
    // picture and its proportions. The new name matches nothing in the log, so neither name nor
    // tag can identify the copy.
    const QString copy = generate(homePath(QStringLiteral("project/renamed copy.mp4")),
                                  {QStringLiteral("-i"), original, QStringLiteral("-vf"), QStringLiteral("scale=160:120"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    // The mandelbrot source never ends by itself, so -t 3 is what stops the encoding. Its picture
    // has nothing in common with the test pattern, which makes it the counterexample.
    const QString other = generate(homePath(QStringLiteral("project/different.mp4")), lavfi(QStringLiteral("mandelbrot=size=320x240:rate=25"))
                                                                          + QStringList{QStringLiteral("-t"), QStringLiteral("3"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264")});
    // The hashes are taken from the original, so a match with the copy has to survive the scaling
    // and the second encoding.
    const auto hashes = PHashManager::computeHashes(original);
    ASSERT_TRUE(hashes.has_value());
    AnalysisContext c = context();
    // An index held in memory replaces the stored one. It has an entry for the current version
    // beside the hashes, which are filed under e2eVisual01, the id of the fourth log row; that id
    // is what joins a visual match to its download. The lambda refers to the local hashes, so it
    // must not be called after the test body ends.
    c.services.loadHashIndex = [&hashes] {
        return PHashIndex::Index{{QString(PHashIndex::versionKey), QString(PHashIndex::currentVersion)},
                                   {QStringLiteral("e2eVisual01"), PHashIndex::serialize(*hashes)}};
    };
    TimelineParseResult parsed;
    parsed.files = {{QStringLiteral("a"), QStringLiteral("renamed copy.mp4"), QStringLiteral("file://") + copy}, {QStringLiteral("b"), QStringLiteral("different.mp4"), other}};
    parsed.clipUsages = {{QStringLiteral("a"), {{0, 50}}}, {QStringLiteral("b"), {{50, 100}}}};
    const auto result = TimelineAnalysis::processParseResult(parsed, QStringLiteral("cut.xml"), std::nullopt, homePath(QStringLiteral("project")), c);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->sources.size(), 1);
    EXPECT_EQ(result->sources.first().identifiedBy, IdentificationMethod::VisualMatch);
    EXPECT_EQ(result->sources.first().videoId, QStringLiteral("e2eVisual01"));
    // The name the clip was logged under is reported, although the timeline knows it as "renamed
    // copy.mp4".
    EXPECT_EQ(result->sources.first().originalFilename, QStringLiteral("logged_visual.mp4"));
    // A clip that nothing matches is listed by name and not silently dropped, and it must not be
    // forced onto the only hash in the index.
    EXPECT_EQ(result->unidentifiedFiles, QStringList{QStringLiteral("different.mp4")});
}

} // namespace
