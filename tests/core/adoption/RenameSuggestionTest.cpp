/*
 * Checks how a better file name is worked out for an adopted file from fetched metadata, a fetched
 * title or a draft title. Tables of inputs go through propose(), and the name and the pre-tick
 * flag that come back are compared with literals; an empty name means there is nothing to propose.
 * sanitize() and safeFileName() are also called directly, for cuts at the length limit and for
 * names that must be refused. The last test feeds raw record lines to metadataFrom(), which
 * returns the same metadata type that propose() accepts.
 */
#include "core/adoption/MetadataFetch.h"
#include "core/adoption/RenameSuggestion.h"

#include "core/media/MetadataTagger.h"
#include "core/media/MetadataTaggerDetail.h"

#include <gtest/gtest.h>

namespace {

using RenameSuggestion::Inputs;
using RenameSuggestion::Proposal;

// The uploader is stored without an @, while the names expected from this clip begin with
// "@someone". Cases copy the clip and change a field where they need to, as the audio case does
// with vcodec.
VideoMetadata socialClip()
{
    VideoMetadata metadata;
    metadata.videoId = QStringLiteral("7301234567");
    metadata.title = QStringLiteral("Title");
    metadata.uploader = QStringLiteral("someone");
    metadata.uploadDate = QStringLiteral("2024-01-31");
    metadata.vcodec = QStringLiteral("avc1");
    metadata.webpageURL = QStringLiteral("https://www.tiktok.com/@someone/video/7301234567");
    return metadata;
}

// Titles, ids and addresses stay unset, so a case adds just the sources it is about. The path ends
// in the same name; a case that needs the two to differ overwrites filePath.
Inputs named(const QString &filename)
{
    Inputs inputs;
    inputs.filename = filename;
    inputs.filePath = QStringLiteral("/in/") + filename;
    return inputs;
}

} // namespace

TEST(RenameSuggestionTest, ProposesTheStandardNameOrTheCleanedTitle)
{
    const struct
    {
        const char *name;
        Inputs inputs;
        // An expected value of {} stands for no proposal: an empty name that is not ticked.
        Proposal expected;
    } cases[] = {
        {"metadata of a social video, generic name",
         [] {
             // "videoplayback" counts as a generic name, so the proposal arrives ticked.
             Inputs in = named(QStringLiteral("videoplayback.mp4"));
             in.fetchedMetadata = socialClip();
             return in;
         }(),
         {QStringLiteral("@someone - Title [7301234567] (2024-01-31).mp4"), true}},
        {"metadata keeps the file's own extension",
         [] {
             // The extension is copied letter for letter, so ".M4A" keeps its capitals. "Voice
             // Memo" is not generic, which leaves the proposal unticked.
             Inputs in = named(QStringLiteral("Voice Memo.M4A"));
             in.fetchedMetadata = socialClip();
             in.fetchedMetadata->vcodec = QStringLiteral("none");
             return in;
         }(),
         {QStringLiteral("@someone - Title [7301234567] (2024-01-31).M4A"), false}},
        {"metadata whose name the file already has, in another case",
         [] {
             // The two names are compared without regard to case; a rename that would change
             // nothing else is not proposed.
             Inputs in = named(QStringLiteral("@SOMEONE - title [7301234567] (2024-01-31).mov"));
             in.fetchedMetadata = socialClip();
             return in;
         }(),
         {}},
        {"draft title, extension case kept, not ticked",
         [] {
             Inputs in = named(QStringLiteral("interview.MOV"));
             in.draftTitle = QStringLiteral("Press conference: day 2");
             return in;
         }(),
         {QStringLiteral("Press conference day 2.MOV"), false}},
        {"id from the address's v=",
         [] {
             Inputs in = named(QStringLiteral("harbour.mp4"));
             // The double blank shrinks to one. The v= value has 14 characters and just the first
             // 11 are taken as the id, which drops "xyz".
             in.draftTitle = QStringLiteral("Harbour  walk");
             in.sourceURL = QStringLiteral("https://www.youtube.com/watch?v=aB3dE5fG7hJxyz");
             return in;
         }(),
         {QStringLiteral("Harbour walk [aB3dE5fG7hJ].mp4"), false}},
        {"id from the short link, fetched title first",
         [] {
             Inputs in = named(QStringLiteral("clip_0001.mov"));
             in.draftTitle = QStringLiteral("ignored");
             // The fetched title outranks the draft title. "clip_0001" is generic, so this one is
             // ticked.
             in.fetchedTitle = QStringLiteral("Fetched");
             in.sourceURL = QStringLiteral("https://youtu.be/aB3dE5fG7hJ");
             return in;
         }(),
         {QStringLiteral("Fetched [aB3dE5fG7hJ].mov"), true}},
        {"fetched id wins over the address",
         [] {
             Inputs in = named(QStringLiteral("download (3).mp4"));
             in.fetchedTitle = QStringLiteral("Fetched");
             in.fetchedVideoId = QStringLiteral("zzzzzzzzzzz");
             in.sourceURL = QStringLiteral("https://youtu.be/aB3dE5fG7hJ");
             return in;
         }(),
         {QStringLiteral("Fetched [zzzzzzzzzzz].mp4"), true}},
        {"only forbidden characters", [] {
             Inputs in = named(QStringLiteral("video.mp4"));
             // Cleaning leaves nothing of this title, so there is no proposal even though "video"
             // is a generic name.
             in.draftTitle = QStringLiteral(" ??? ");
             return in;
         }(), {}},
        {"no title at all", named(QStringLiteral("video.mp4")), {}},
        {"the name already, in another case",
         [] {
             Inputs in = named(QStringLiteral("HARBOUR.mp4"));
             in.draftTitle = QStringLiteral("harbour");
             return in;
         }(),
         {}},
        {"myclip is no generic prefix",
         [] {
             // Generic words must stand at the start of the name: "clip_0001" above matches,
             // "myclip" does not.
             Inputs in = named(QStringLiteral("myclip.mov"));
             in.draftTitle = QStringLiteral("Harbour");
             return in;
         }(),
         {QStringLiteral("Harbour.mov"), false}},
        {"no extension on the name, one on the location",
         [] {
             Inputs in = named(QStringLiteral("noext"));
             // With no extension on the name, the one on the path is used.
             in.filePath = QStringLiteral("/in/noext.mp4");
             in.draftTitle = QStringLiteral("Harbour");
             return in;
         }(),
         {QStringLiteral("Harbour.mp4"), false}},
        {"a title of two dots is no name",
         [] {
             Inputs in = named(QStringLiteral("noext"));
             // Neither the name nor the path has an extension to add here, and a bare ".." would
             // mean the parent folder.
             in.draftTitle = QStringLiteral("..");
             return in;
         }(),
         {}},
        {"a slash never reaches the name",
         [] {
             Inputs in = named(QStringLiteral("a.mp4"));
             // Slashes turn into blanks and the leading dots go, so what is left is the plain name
             // "etc passwd".
             in.draftTitle = QStringLiteral("../../etc/passwd");
             return in;
         }(),
         {QStringLiteral("etc passwd.mp4"), false}},
    };
    for (const auto &c : cases) {
        const Proposal got = RenameSuggestion::propose(c.inputs);
        EXPECT_EQ(got.name, c.expected.name) << c.name;
        EXPECT_EQ(got.preTick, c.expected.preTick) << c.name;
    }
}

TEST(RenameSuggestionTest, LongTitlesAreCutOnCharacterBoundaries)
{
    // 200 characters with a blank at the 140th: cut to 140 and trimmed.
    const QString title = QString(139, u'a') + QStringLiteral(" ") + QString(60, u'b');
    EXPECT_EQ(RenameSuggestion::sanitize(title), QString(139, u'a'));

    // 140 three-byte characters are 420 bytes: the name keeps its extension and leaves room for
    // the tag's temporary copy beside it, whose name must fit in 255 bytes too.
    Inputs in = named(QStringLiteral("video.mp4"));
    in.draftTitle = QString(140, QChar(0x65E5));
    const Proposal got = RenameSuggestion::propose(in);
    // 78 characters of three bytes are 234 bytes, and ".mp4" makes 238, which leaves 17 of the 255
    // for what retagPath() adds. A 79th character would bring the name to 241.
    EXPECT_EQ(got.name, QString(78, QChar(0x65E5)) + QStringLiteral(".mp4"));
    EXPECT_LE(MetadataTagger::detail::retagPath(got.name, QStringLiteral("mp4")).toUtf8().size(), 255);

    // A letter with its combining accent stays whole at the cut.
    const QString accented = QStringLiteral("e\u0301");
    // Each pair is one byte for the letter and two for the accent, so 100 pairs with ".mov" come
    // to 304 bytes and must be cut. A cut between the two would leave a bare "e" at the end.
    const auto cut = RenameSuggestion::safeFileName(accented.repeated(100) + QStringLiteral(".mov"),
                                                    QStringLiteral("mov"));
    ASSERT_TRUE(cut.has_value());
    EXPECT_TRUE(cut->chopped(4).endsWith(accented));
    EXPECT_LE(cut->toUtf8().size(), MetadataTagger::maxTaggableNameBytes(QStringLiteral("mov")));
}

TEST(RenameSuggestionTest, UnsafeProposalsAreNoProposals)
{
    // safeFileName() refuses these instead of repairing them: an empty name, the two folder names,
    // a path separator and a NUL, which would end the path early for the system.
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b.mp4"),
                                QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.mp4")})
        EXPECT_FALSE(RenameSuggestion::safeFileName(name, QStringLiteral("mp4")).has_value()) << name.toStdString();
    // Nothing but dots before the extension: no name is left that is not hidden.
    for (const QString &name : {QStringLiteral("..mp4"), QStringLiteral(". .mp4"), QStringLiteral("...")})
        EXPECT_FALSE(RenameSuggestion::safeFileName(name, QStringLiteral("mp4")).has_value()) << name.toStdString();
}

TEST(RenameSuggestionTest, ARenameNeverHidesTheFile)
{
    // A leading dot hides a file on Unix systems. Dots and blanks at the start are stripped
    // together, while dots inside or at the end of the title stay, because just the first
    // character decides.
    const struct
    {
        const char *title;
        const char *expected;
    } cases[] = {
        {".Hidden World tour", "Hidden World tour [HiddenWrld1].mp4"},
        {".. dots title \u2026", "dots title \u2026 [HiddenWrld1].mp4"},
        {" . spaced", "spaced [HiddenWrld1].mp4"},
        {"inner. dots.", "inner. dots. [HiddenWrld1].mp4"},
    };
    for (const auto &c : cases) {
        Inputs in = named(QStringLiteral("video.mp4"));
        in.draftTitle = QString::fromUtf8(c.title);
        in.fetchedVideoId = QStringLiteral("HiddenWrld1");
        EXPECT_EQ(RenameSuggestion::propose(in).name, QString::fromUtf8(c.expected)) << c.title;
    }
}

TEST(RenameSuggestionTest, FetchedRecordsTellAudioByTheFileName)
{
    // The id loses its blanks and the carriage return. "NA" and an empty line both count as absent
    // for the uploader fields, but the upload date keeps its "NA" as text.
    const QStringList lines{QStringLiteral(" id \r"), QStringLiteral("A title"), QStringLiteral("NA"), QStringLiteral(""), QStringLiteral("NA"), QStringLiteral("NA")};
    const struct
    {
        const char *filename;
        const char *vcodec;
    } cases[] = {{"Voice Memo.M4A", "none"}, {"take.mp2", "none"}, {"clip.mov", "avc1"},
                 {"clip", "avc1"},           {"song.mp4", "avc1"}};
    // The extension decides, in either case: "M4A" and "mp2" give "none". "song.mp4" and a name
    // without an extension are taken for video.
    for (const auto &c : cases) {
        const VideoMetadata metadata = MetadataFetch::metadataFrom(lines, QStringLiteral("https://x.org/v"),
                                                                   QString::fromUtf8(c.filename));
        EXPECT_EQ(metadata.vcodec, QString::fromUtf8(c.vcodec)) << c.filename;
        EXPECT_EQ(metadata.videoId, QStringLiteral("id"));
        EXPECT_FALSE(metadata.uploaderId || metadata.channel || metadata.uploader);
        EXPECT_EQ(metadata.uploadDate, QStringLiteral("NA"));
    }
}
