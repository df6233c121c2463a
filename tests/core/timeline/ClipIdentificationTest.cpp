#include "TempHome.h"

#include "core/media/PHashIndex.h"
#include "core/timeline/ClipIdentification.h"
#include "core/timeline/FrameRanges.h"
#include "core/timeline/TimelinePaths.h"

#include <QDir>
#include <QMutex>

#include <map>

namespace {

using TimelineAnalysis::deduplicateRanges;

LogIndexRow row(const LogRow &row, qsizetype order = 0)
{
    return LogIndexRow(LoggedRow{.downloadDate = "2024-03-01 10:00", .row = row}, order);
}

LogIndexRow loggedRow(const QString &id, const QString &filename, const QString &display, const QString &title)
{
    return row({.displayName = display,
                .title = title,
                .url = "https://www.youtube.com/watch?v=" + id,
                .videoId = id,
                .filename = filename,
                .projectTag = "cut"});
}

// The library's services as fakes that answer from tables and record what they were asked.
struct FakeLibrary
{
    QHash<QString, QString> embedded;             // local path -> address
    QHash<QString, OriginalSource> records;       // id or file name -> record
    QHash<QString, QString> credits;              // local path -> credit
    PHashIndex::Index hashIndex;
    QHash<QString, PerceptualHashData> hashes;    // local path -> hashes
    QStringList asked;                            // "tag <path>", "hash <path>"
    QMutex askedMutex;
    QList<std::pair<QString, QString>> learned;   // (video id, local path)

    IdentificationServices services(const QStringList &mountRoots = {})
    {
        IdentificationServices s;
        s.embeddedSourceURL = [this](const QString &path) -> std::optional<QString> {
            // Distinct files are read side by side.
            QMutexLocker lock(&askedMutex);
            asked << "tag " + path;
            if (!embedded.contains(path))
                return std::nullopt;
            return embedded.value(path);
        };
        s.originalSource = [this](const std::optional<QString> &id, const QString &name) -> std::optional<OriginalSource> {
            if (id && records.contains(*id))
                return records.value(*id);
            if (records.contains(name))
                return records.value(name);
            return std::nullopt;
        };
        s.imageCredit = [this](const QString &path) -> std::optional<QString> {
            if (!credits.contains(path))
                return std::nullopt;
            return credits.value(path);
        };
        s.loadHashIndex = [this] { return hashIndex; };
        s.computeHashes = [this](const QString &path) -> std::optional<PerceptualHashData> {
            QMutexLocker lock(&askedMutex);
            asked << "hash " + path;
            if (!hashes.contains(path))
                return std::nullopt;
            return hashes.value(path);
        };
        s.learnHashes = [this](const QString &id, const QString &path) { learned.append({id, path}); };
        // The library scan's rule: logged, or the shortened form of exactly one logged id.
        s.isVideoIdLogged = [](const QString &id, const QSet<QString> &logged) {
            if (logged.contains(id))
                return true;
            if (id.size() < 8 || id.size() > 10)
                return false;
            return std::count_if(logged.cbegin(), logged.cend(), [&id](const QString &l) { return l.startsWith(id); }) == 1;
        };
        s.mountRoots = mountRoots;
        return s;
    }
};

OriginalSource record(const QString &title, const QString &studio, const QString &url)
{
    OriginalSource source;
    source.keyType = QStringLiteral("filename");
    source.sourceType = SourceCategory::FilmTV;
    source.title = title;
    if (!studio.isEmpty())
        source.studio = studio;
    source.obtainedURL = url;
    source.addedDate = QStringLiteral("2024-05-01 09:30");
    return source;
}

class ClipIdentificationTest : public TempHomeTest
{
protected:
    // Identifies the files, each used once at the frames given (none: never used).
    Identification identify(const QList<std::tuple<QString, QString, std::optional<qint64>>> &files,
                            const LogIndex &log, const IdentificationServices &services)
    {
        TimelineParseResult parsed;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const auto &[name, path, start] = files.at(i);
            const QString id = QStringLiteral("f%1").arg(i);
            parsed.files.append(TimelineFile{id, name, path});
            if (start)
                parsed.clipUsages[id].append(FrameRange{*start, *start + 10});
        }
        AnalysisContext context;
        context.services = services;
        const auto found = TimelineAnalysis::identifyFiles(parsed, log, TimelineAnalysis::baseNameIndex(log),
                                                           homePath(QStringLiteral("project")), context);
        EXPECT_TRUE(found.has_value());
        return found.value_or(Identification{});
    }
};

TEST_F(ClipIdentificationTest, EachFileTakesTheFirstRuleThatRecognisesIt)
{
    LogIndex log;
    log.insert("dQw4w9WgXcQ", loggedRow("dQw4w9WgXcQ", "@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4", "Chan", "Song"));
    log.insert("abcdefgh123", loggedRow("abcdefgh123", "short.mp4", "Shorty", "Cut name"));
    log.insert("twoxxxxx111", loggedRow("twoxxxxx111", "two1.mp4", "Two", "One"));
    log.insert("twoxxxxx222", loggedRow("twoxxxxx222", "two2.mp4", "Two", "Two"));
    log.insert("TAGGEDid001", loggedRow("TAGGEDid001", "renamed.mp4", "Tagger", "Tagged title"));
    log.insert("clip0000001", loggedRow("clip0000001", "clip.mp4", "Clipper", "Clip title"));
    log.insert("vimeo000001", loggedRow("vimeo000001", "vimeo_tagged.mp4", "Vim", "Vimeo title"));
    log.insert("loggedMOV01", loggedRow("loggedMOV01", "logged.mov", "Mov", "Mov title"));
    log.insert("visual00001", loggedRow("visual00001", "original.mp4", "Vis", "Vis title"));

    FakeLibrary library;
    const auto file = [this](const QString &name) { return writeFile("project/media/" + name, "data"); };
    const QString tagged = file("tagged.mp4");
    const QString vimeo = file("vimeo_tagged.mp4");
    const QString visual = file("visual.mp4");
    const QString visualUnlogged = file("visual_unlogged.mp4");
    const QString untagged = file("plain.mp4");
    library.embedded.insert(tagged, "crvt-src like https://www.youtube.com/watch?v=TAGGEDid001&t=3");
    library.embedded.insert(vimeo, "https://vimeo.com/123456");
    library.credits.insert(writeFile("project/media/pexels-jane-photo-1234567.jpg", "jpeg"), "Jane Doe");
    library.credits.insert(writeFile("project/media/pexels-same-photo-7654321.jpg", "jpeg"), "PEXELS");
    library.records.insert("sidecar.mov", record("A Film", "Studio S", "https://films.example/a"));
    library.records.insert("dQw4w9WgXcQ", record("Original song", "", ""));
    library.hashIndex.insert("_v", "2");
    library.hashIndex.insert("visual00001", "1000|00000000000000ff00000000000000ff");
    library.hashIndex.insert("notlogged01", "1000|000000000000ff00000000000000ff00");
    library.hashes.insert(visual, PerceptualHashData{{0xff, 0xff}, 1.0});
    library.hashes.insert(visualUnlogged, PerceptualHashData{{0xff00, 0xff00}, 1.0});

    const QString m = QStringLiteral("media/");
    const Identification found = identify(
        {
            {"@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4", "", 0},
            {"@some.one - A Title [abcdefghijk] (2024-02-02).mp4", "", 10},
            {"@hand-Title [abcdefghijX].mp4", "", 20},
            {"clip [abcdefgh].mp4", "", 30},
            {"none [zzzzzzzz].mp4", "", 40},
            {"two [twoxxxxx].mp4", "", 50},
            {"GettyImages-123456-crowd_walking.mp4", "", 60},
            {"GettyImages-99 [getty99999x].mp4", "", 70},
            {"unused.mp4", m + "unused.mp4", std::nullopt},
            {"pexels-jane-photo-1234567.jpg", m + "pexels-jane-photo-1234567.jpg", std::nullopt},
            {"pexels-same-photo-7654321.jpg", "file://localhost" + homePath("project/media/pexels-same-photo-7654321.jpg"), 80},
            {"tagged.mp4", "file://" + tagged, 90},
            {"vimeo_tagged.mp4", vimeo, 100},
            {"clip_proxy_1080p.mov", "", 110},
            {"Logged.MOV", "", 120},
            {"sidecar.mov", "", 130},
            {"visual.mp4", m + "visual.mp4", 140},
            {"visual_unlogged.mp4", visualUnlogged, 150},
            {"plain.mp4", untagged, 160},
        },
        log, library.services());

    struct Expected
    {
        const char *list; // "main", "stock", "unidentified", "none"
        std::optional<IdentificationMethod> method;
        QString videoId, displayName, fullTitle, sourceURL;
        std::optional<QString> originalFilename = std::nullopt;
        bool logged = false; // the source carries its log row's date and label
    };
    const std::map<QString, Expected> expected{
        {"@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4",
         {"main", IdentificationMethod::Filename, "dQw4w9WgXcQ", "Chan", "Song", "https://www.youtube.com/watch?v=dQw4w9WgXcQ",
          std::nullopt, true}},
        {"@some.one - A Title [abcdefghijk] (2024-02-02).mp4",
         {"main", IdentificationMethod::Filename, "abcdefghijk", "some.one", "A Title", "https://www.youtube.com/watch?v=abcdefghijk"}},
        {"@hand-Title [abcdefghijX].mp4",
         {"main", IdentificationMethod::Filename, "abcdefghijX", "hand", "Title", "https://www.youtube.com/watch?v=abcdefghijX"}},
        {"clip [abcdefgh].mp4",
         {"main", IdentificationMethod::Filename, "abcdefgh123", "Shorty", "Cut name", "https://www.youtube.com/watch?v=abcdefgh123",
          std::nullopt, true}},
        {"none [zzzzzzzz].mp4", {"unidentified", std::nullopt, "", "", "", ""}},
        {"two [twoxxxxx].mp4", {"unidentified", std::nullopt, "", "", "", ""}},
        {"GettyImages-123456-crowd_walking.mp4",
         {"stock", IdentificationMethod::Stock, "", "Getty Images", "crowd walking",
          "https://www.gettyimages.com/detail/photo/123456"}},
        {"GettyImages-99 [getty99999x].mp4",
         {"main", IdentificationMethod::Filename, "getty99999x", "Unknown", "GettyImages-99 [getty99999x].mp4",
          "https://www.youtube.com/watch?v=getty99999x"}},
        {"unused.mp4", {"none", std::nullopt, "", "", "", ""}},
        {"pexels-jane-photo-1234567.jpg",
         {"stock", IdentificationMethod::Stock, "", "Pexels (Jane Doe)", "ID 1234567 (follow URL for current title)",
          "https://www.pexels.com/photo/1234567"}},
        {"pexels-same-photo-7654321.jpg",
         {"stock", IdentificationMethod::Stock, "", "Pexels", "ID 7654321 (follow URL for current title)",
          "https://www.pexels.com/photo/7654321"}},
        {"tagged.mp4",
         {"main", IdentificationMethod::FileTag, "TAGGEDid001", "Tagger", "Tagged title",
          "crvt-src like https://www.youtube.com/watch?v=TAGGEDid001&t=3", std::nullopt, true}},
        {"vimeo_tagged.mp4",
         {"main", IdentificationMethod::Rescued, "vimeo000001", "Vim", "Vimeo title", "https://www.youtube.com/watch?v=vimeo000001",
          std::nullopt, true}},
        {"clip_proxy_1080p.mov",
         {"main", IdentificationMethod::Rescued, "clip0000001", "Clipper", "Clip title",
          "https://www.youtube.com/watch?v=clip0000001", QStringLiteral("clip.mp4"), true}},
        {"Logged.MOV",
         {"main", IdentificationMethod::Rescued, "loggedMOV01", "Mov", "Mov title", "https://www.youtube.com/watch?v=loggedMOV01",
          QStringLiteral("logged.mov"), true}},
        {"sidecar.mov", {"main", IdentificationMethod::Sidecar, "", "Studio S", "A Film", "https://films.example/a"}},
        {"visual.mp4",
         {"main", IdentificationMethod::VisualMatch, "visual00001", "Vis", "Vis title", "https://www.youtube.com/watch?v=visual00001",
          QStringLiteral("original.mp4"), true}},
        {"visual_unlogged.mp4", {"unidentified", std::nullopt, "", "", "", ""}},
        {"plain.mp4", {"unidentified", std::nullopt, "", "", "", ""}},
    };

    const auto findIn = [](const QList<MatchedSource> &list, const QString &name) -> std::optional<MatchedSource> {
        for (const MatchedSource &s : list)
            if (s.filename == name)
                return s;
        return std::nullopt;
    };
    for (const auto &[name, want] : expected) {
        SCOPED_TRACE(name.toStdString());
        const auto inMain = findIn(found.main, name);
        const auto inStock = findIn(found.stock, name);
        const bool unidentified = found.unidentified.contains(name);
        const std::string list = want.list;
        EXPECT_EQ(inMain.has_value(), list == "main");
        EXPECT_EQ(inStock.has_value(), list == "stock");
        EXPECT_EQ(unidentified, list == "unidentified");
        const auto source = inMain ? inMain : inStock;
        if (!source)
            continue;
        EXPECT_EQ(source->identifiedBy, *want.method);
        EXPECT_EQ(source->videoId, want.videoId);
        EXPECT_EQ(source->displayName, want.displayName);
        EXPECT_EQ(source->fullTitle, want.fullTitle);
        EXPECT_EQ(source->sourceURL, want.sourceURL);
        EXPECT_EQ(source->originalFilename, want.originalFilename);
        const bool sidecar = want.method == IdentificationMethod::Sidecar;
        EXPECT_EQ(source->downloadDate, want.logged ? "2024-03-01 10:00" : sidecar ? "2024-05-01 09:30" : "");
        EXPECT_EQ(source->label, want.logged ? "cut" : "");
    }
    // The logged id finds its record before the file name would; a tagged source carries its own.
    EXPECT_EQ(findIn(found.main, "@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4")->originalSource->title, "Original song");
    EXPECT_EQ(findIn(found.main, "sidecar.mov")->originalSource->studio, "Studio S");
    // Relative paths are taken from the timeline's folder; only files past the first rules are
    // probed (side by side, so in any order), and hashes are computed only for what reaches the
    // visual rule.
    QStringList asked = library.asked;
    asked.sort();
    QStringList expectedAsked{"tag " + tagged, "tag " + vimeo, "tag " + visual, "hash " + visual,
                              "tag " + visualUnlogged, "hash " + visualUnlogged, "tag " + untagged,
                              "hash " + untagged};
    expectedAsked.sort();
    EXPECT_EQ(asked, expectedAsked);
    // Hashes are learned for identified downloads the index lacks whose file is there.
    EXPECT_EQ(library.learned, (QList<std::pair<QString, QString>>{{"TAGGEDid001", tagged}, {"vimeo000001", vimeo}}));
}

// Exports list a file under every use: each distinct file is read once, whatever its entries.
TEST_F(ClipIdentificationTest, AFileListedUnderManyEntriesIsReadOnce)
{
    FakeLibrary library;
    library.hashIndex.insert("_v", "2");
    library.hashIndex.insert("someLogged1", "0");
    const QString tagged = writeFile("project/harbour.mp4", "x");
    const QString plain = writeFile("project/plain.mp4", "x");
    library.embedded.insert(tagged, "https://www.youtube.com/watch?v=TAGGEDid001");
    LogIndex log;
    log.insert("TAGGEDid001", loggedRow("TAGGEDid001", "renamed.mp4", "Tagger", "Tagged title"));
    QList<std::tuple<QString, QString, std::optional<qint64>>> entries;
    for (int use = 0; use < 50; ++use) {
        entries.append({"harbour.mp4", "harbour.mp4", use * 20});
        entries.append({"plain.mp4", plain, use * 20 + 10});
    }
    const Identification found = identify(entries, log, library.services());
    QStringList asked = library.asked;
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"hash " + plain, "tag " + tagged, "tag " + plain}));
    ASSERT_FALSE(found.main.isEmpty());
    for (const MatchedSource &source : found.main)
        EXPECT_EQ(source.videoId, "TAGGEDid001");
    EXPECT_FALSE(found.unidentified.isEmpty());
    EXPECT_EQ(found.unidentified.count("plain.mp4"), found.unidentified.size());
}

TEST_F(ClipIdentificationTest, AnEmptyHashIndexComputesNothingAndLearnsEveryDownloadWithAFile)
{
    FakeLibrary library;
    library.hashIndex.insert("_v", "2");
    const QString a = writeFile("project/@a - x [aaaaaaaaaaa].mp4", "x");
    const QString b = writeFile("project/b.mp4", "x");
    LogIndex log;
    log.insert("bbbbbbbbbbb", loggedRow("bbbbbbbbbbb", "b.mp4", "B", "b"));
    const Identification found = identify({{"@a - x [aaaaaaaaaaa].mp4", "@a - x [aaaaaaaaaaa].mp4", 0},
                                           {"b.mp4", b, 5},
                                           {"c [ccccccccccc].mp4", "", 9},
                                           {"nothing.mp4", "nothing.mp4", 7}},
                                          log, library.services());
    EXPECT_FALSE(std::any_of(library.asked.cbegin(), library.asked.cend(), [](const QString &q) { return q.startsWith("hash"); }));
    EXPECT_EQ(library.learned, (QList<std::pair<QString, QString>>{{"aaaaaaaaaaa", a}, {"bbbbbbbbbbb", b}}));
    EXPECT_EQ(found.unidentified, QStringList{"nothing.mp4"});
}

TEST_F(ClipIdentificationTest, WithoutServicesOnlyTheNameRulesApply)
{
    const QString tagged = writeFile("project/tagged.mp4", "x");
    const Identification found = identify({{"tagged.mp4", tagged, 0}, {"x [abcdefgh].mp4", "", 3}}, {}, IdentificationServices{});
    EXPECT_EQ(found.unidentified, (QStringList{"tagged.mp4", "x [abcdefgh].mp4"}));
}

TEST_F(ClipIdentificationTest, ACompanionWavOfAnIdentifiedFileIsNotUnidentified)
{
    FakeLibrary library;
    library.records.insert("interview.mp4", record("Interview", "Us", ""));
    library.records.insert("Talk.mp4", record("Talk", "Us", ""));
    const Identification found = identify({{"interview.mp4", "", 0},
                                           {"interview.wav", "", 1},
                                           {"interview.WAV.wav", "", 2},
                                           {"Talk.mp4", "", 3},
                                           {"talk.wav", "", 4},
                                           {"Talk.mp3", "", 5}},
                                          {}, library.services());
    EXPECT_EQ(found.unidentified, (QStringList{"interview.WAV.wav", "talk.wav", "Talk.mp3"}));
}

TEST(FrameRanges, DeduplicateRanges)
{
    const struct
    {
        QList<FrameRange> in;
        QList<FrameRange> out;
    } cases[] = {
        {{}, {}},
        {{{50, 10}}, {{50, 10}}},
        {{{0, 100}, {102, 200}}, {{0, 200}}},
        {{{0, 100}, {103, 200}}, {{0, 100}, {103, 200}}},
        {{{102, 200}, {0, 100}}, {{0, 200}}},
        {{{0, 300}, {10, 20}}, {{0, 300}}},
        {{{5, 9}, {5, 1}, {20, 30}}, {{5, 9}, {20, 30}}},
        {{{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()}, {std::numeric_limits<qint64>::max(), 0}},
         {{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min()}, {std::numeric_limits<qint64>::max(), 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(deduplicateRanges(c.in), c.out);
}

TEST(FrameRanges, SourcesAreOrderedByTheirEarliestAppearanceStably)
{
    const auto source = [](const char *name, QList<FrameRange> ranges) {
        MatchedSource s;
        s.filename = name;
        s.timelineAppearances = std::move(ranges);
        return s;
    };
    QList<MatchedSource> sources{source("never1", {}),   source("late", {{500, 600}}), source("early", {{900, 950}, {10, 20}}),
                                 source("tieA", {{100, 110}}), source("never2", {}), source("tieB", {{100, 200}})};
    TimelineAnalysis::sortByAppearance(sources);
    QStringList order;
    for (const MatchedSource &s : sources)
        order << s.filename;
    EXPECT_EQ(order, (QStringList{"early", "tieA", "tieB", "late", "never1", "never2"}));
}

TEST(ClipIdentification, FuzzyRescueStripsExportSuffixesOneAtATime)
{
    LogIndex byBase;
    byBase.insert("clip", row({.filename = "clip.mp4"}));
    byBase.insert("clip_final", row({.filename = "clip_final.mov"}));
    const struct
    {
        QString name;
        std::optional<QString> logged;
    } cases[] = {
        {"clip_proxy_1080p.mov", "clip.mp4"},
        {"CLIP_H264.MP4", "clip.mp4"},
        {"clip_final_web.mp4", "clip_final.mov"},
        {"clip_final.mp4", "clip.mp4"},
        {"clip.mp4", std::nullopt},
        {"clip_other.mp4", std::nullopt},
        {"clip_web_other.mp4", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto found = TimelineAnalysis::fuzzyRescue(c.name, byBase);
        EXPECT_EQ(found ? std::optional(found->logged().row.filename) : std::nullopt, c.logged) << c.name.toStdString();
    }
    EXPECT_FALSE(TimelineAnalysis::fuzzyRescue("clip_proxy.mp4", {}));
}

TEST(ClipIdentification, HandlesAndAudioSources)
{
    EXPECT_EQ(TimelineAnalysis::handleOf("@chan - Title [x]"), "chan");
    EXPECT_EQ(TimelineAnalysis::handleOf("@chan-Title [x]"), "chan");
    EXPECT_EQ(TimelineAnalysis::handleOf("@a@b - t"), "ab");
    EXPECT_EQ(TimelineAnalysis::handleOf("chan - t"), std::nullopt);

    const QSet<QString> audio{"mp3", "wav", "m4a"};
    const auto source = [](const char *name, const char *url) {
        MatchedSource s;
        s.filename = name;
        s.sourceURL = url;
        return s;
    };
    EXPECT_TRUE(TimelineAnalysis::isAudioSource(source("song.M4A", ""), audio));
    EXPECT_TRUE(TimelineAnalysis::isAudioSource(source("clip.mp4", "https://SoundCloud.com/a/b"), audio));
    EXPECT_TRUE(TimelineAnalysis::isAudioSource(source("clip.mp4", "https://x.bandcamp.com/track/y"), audio));
    EXPECT_FALSE(TimelineAnalysis::isAudioSource(source("clip.mp4", "https://www.youtube.com/watch?v=x"), audio));
}

TEST_F(ClipIdentificationTest, PathsAreFileAddressesTakenFromTheTimelinesFolder)
{
    const QString folder = homePath("project");
    const struct
    {
        QString path;
        QString local;
    } cases[] = {
        {"file://localhost/Users/me/a b.mov", "/Users/me/a b.mov"},
        // Decoded once, by the reader: what is left is the name.
        {"file:///home/me/a%20b.mov", "/home/me/a%20b.mov"},
        {"file:///home/me/clip.mp4", "/home/me/clip.mp4"},
        {"/home/me/100%.mp4", "/home/me/100%.mp4"},
        {"media/clip.mp4", folder + "/media/clip.mp4"},
        {"../up.mp4", homePath("up.mp4")},
        {"concat:clip.mp4", folder + "/concat:clip.mp4"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimelinePaths::localPath(c.path, folder), c.local) << c.path.toStdString();
    EXPECT_EQ(TimelinePaths::localPath("media/clip.mp4", {}), QString());

    // A Mac's decomposed accent finds the file written here composed, and the other way round.
    const QString composed = writeFile(QString::fromUtf8("project/caf\u00e9.mov"), "x");
    const QString decomposed = writeFile(QString::fromUtf8("project/the\u0301.mov"), "x");
    EXPECT_EQ(TimelinePaths::localPath("file://" + composed.normalized(QString::NormalizationForm_D), {}), composed);
    EXPECT_EQ(TimelinePaths::localPath(decomposed.normalized(QString::NormalizationForm_C), {}), decomposed);
}

TEST_F(ClipIdentificationTest, UnmountedVolumesAreFoundOverTheMountRoots)
{
    const QString media = homePath("media/me");
    const QString mnt = homePath("mnt");
    QDir().mkpath(media + "/Mounted");
    QDir().mkpath(mnt + "/Backup");
    const QList<TimelineFile> files{
        {"1", "a", "file:///Volumes/Gone/a.mov"},
        {"2", "b", "/Volumes/Gone/b.mov"},
        {"3", "c", "/Volumes/"},
        {"4", "d", "file:///Volumes/Mounted/d.mov"},
        {"5", "e", "/media/other/Away/e.mov"},
        {"6", "f", "/media/me/Mounted/f.mov"},
        {"7", "g", "/run/media/me/Backup/g.mov"},
        {"8", "h", "/mnt/Zip Disk/h.mov"},
        {"9", "i", "/home/me/i.mov"},
        {"10", "j", "relative/j.mov"},
    };
    EXPECT_EQ(TimelinePaths::detectDisconnectedVolumes(files, homePath("project"), {media, mnt}),
              (QStringList{"Away", "Gone", "Zip Disk"}));
}

} // namespace
