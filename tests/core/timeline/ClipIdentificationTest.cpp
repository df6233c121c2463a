/*
 * Checks how the files of a parsed timeline are traced back to the downloads and sources they came
 * from. identifyFiles() receives the parsed files, the log, an index of the log by base name and a
 * set of service callbacks, and sorts files into main, stock and unidentified. FakeLibrary
 * supplies those callbacks from tables and notes the tag and hash requests, so the tests can check
 * which files were read as well as what was found. Files may be read side by side, which is why
 * the fake guards its list of requests and the tests sort that list before comparing. The
 * remaining tests take the helpers one by one: frame ranges, ordering, name rescue, handles, audio
 * sources, paths and missing volumes.
 */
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

// The date is fixed, and the big test below expects exactly this value on every source that was
// matched to a log row.
LogIndexRow row(const LogRow &row, qsizetype order = 0)
{
    return LogIndexRow(LoggedRow{.downloadDate = QStringLiteral("2024-03-01 10:00"), .row = row}, order);
}

// The address is built from the id and the project tag is always "cut". The tests rely on both,
// since a logged source takes its address and label from its row unless a tag in the file supplies
// the address.
LogIndexRow loggedRow(const QString &id, const QString &filename, const QString &display, const QString &title)
{
    return row({.displayName = display,
                .title = title,
                .url = QStringLiteral("https://www.youtube.com/watch?v=") + id,
                .videoId = id,
                .filename = filename,
                .projectTag = QStringLiteral("cut")});
}

// The library's services as fakes that answer from tables and record what they were asked.
struct FakeLibrary
{
    QHash<QString, QString> embedded;             // local path -> address
    // One table serves both kinds of key, so a test chooses how a record is found by the key it
    // inserts.
    QHash<QString, OriginalSource> records;       // id or file name -> record
    QHash<QString, QString> credits;              // local path -> credit
    PHashIndex::Index hashIndex;
    QHash<QString, PerceptualHashData> hashes;    // local path -> hashes
    QStringList asked;                            // "tag <path>", "hash <path>"
    // Guards only the list of requests. The tables are filled before identification starts and are
    // only read while it runs.
    QMutex askedMutex;
    // The tests compare this list in order and without sorting, so learning has to follow the
    // order of the files.
    QList<std::pair<QString, QString>> learned;   // (video id, local path)

    // The callbacks hold a pointer to this object, so it must outlive the identification that uses
    // them.
    IdentificationServices services(const QStringList &mountRoots = {})
    {
        IdentificationServices s;
        s.embeddedSourceURL = [this](const QString &path) -> std::optional<QString> {
            // Distinct files are read side by side.
            QMutexLocker lock(&askedMutex);
            asked << QStringLiteral("tag ") + path;
            if (!embedded.contains(path))
                return std::nullopt;
            return embedded.value(path);
        };
        // The id is tried first and the file name second. Nothing is noted in the list of
        // requests, because this lookup reads no media file.
        s.originalSource = [this](const std::optional<QString> &id, const QString &name) -> std::optional<OriginalSource> {
            if (id && records.contains(*id))
                return records.value(*id);
            if (records.contains(name))
                return records.value(name);
            return std::nullopt;
        };
        // Not noted either, so the photos whose credit is read do not appear among the expected
        // requests.
        s.imageCredit = [this](const QString &path) -> std::optional<QString> {
            if (!credits.contains(path))
                return std::nullopt;
            return credits.value(path);
        };
        // Returns a copy, so nothing the identification does to its index reaches the table.
        s.loadHashIndex = [this] { return hashIndex; };
        // The request is noted before the table is consulted, so a file without hashes still shows
        // up as asked.
        s.computeHashes = [this](const QString &path) -> std::optional<PerceptualHashData> {
            QMutexLocker lock(&askedMutex);
            asked << QStringLiteral("hash ") + path;
            if (!hashes.contains(path))
                return std::nullopt;
            return hashes.value(path);
        };
        s.learnHashes = [this](const QString &id, const QString &path) { learned.append({id, path}); };
        // The library scan's rule: logged, or the shortened form of exactly one logged id.
        s.isVideoIdLogged = [](const QString &id, const QSet<QString> &logged) {
            if (logged.contains(id))
                return true;
            // Only ids of eight to ten characters count as shortened, since a full one has eleven.
            // Against the log of the big test, abcdefgh is the start of one id and passes,
            // twoxxxxx starts two ids and fails, and zzzzzzzz starts none.
            if (id.size() < 8 || id.size() > 10)
                return false;
            return std::count_if(logged.cbegin(), logged.cend(), [&id](const QString &l) { return l.startsWith(id); }) == 1;
        };
        s.mountRoots = mountRoots;
        return s;
    }
};

// An empty studio is left unset instead of being stored as an empty string. The added date is what
// a source matched through its record later shows as its download date.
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
        // Files and their uses are tied together only by the ids made here, f0, f1 and so on. A
        // file with a start frame gets one range of ten frames, so start 30 becomes 30 to 40. A
        // file without one has no entry among the uses.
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
        // The project folder is the base for relative paths, so a test that wants media/x.mp4 to
        // be found has to write project/media/x.mp4.
        const auto found = TimelineAnalysis::identifyFiles(parsed, log, TimelineAnalysis::baseNameIndex(log),
                                                           homePath(QStringLiteral("project")), context);
        EXPECT_TRUE(found.has_value());
        // A missing result is reported above and then replaced by an empty one, so the caller's
        // own checks still run and fail readably instead of reading an empty optional.
        return found.value_or(Identification{});
    }
};

TEST_F(ClipIdentificationTest, EachFileTakesTheFirstRuleThatRecognisesIt)
{
    // Each row below exists for one rule, and its file name is chosen so that no earlier rule
    // finds it by accident.
    LogIndex log;
    log.insert(QStringLiteral("dQw4w9WgXcQ"), loggedRow(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4"), QStringLiteral("Chan"), QStringLiteral("Song")));
    // Reached through the shortened form: "clip [abcdefgh].mp4" carries the first eight
    // characters, and no other logged id starts with them.
    log.insert(QStringLiteral("abcdefgh123"), loggedRow(QStringLiteral("abcdefgh123"), QStringLiteral("short.mp4"), QStringLiteral("Shorty"), QStringLiteral("Cut name")));
    // This id and the next share their first eight characters, so the shortened form twoxxxxx is
    // ambiguous and "two [twoxxxxx].mp4" has to stay unidentified.
    log.insert(QStringLiteral("twoxxxxx111"), loggedRow(QStringLiteral("twoxxxxx111"), QStringLiteral("two1.mp4"), QStringLiteral("Two"), QStringLiteral("One")));
    log.insert(QStringLiteral("twoxxxxx222"), loggedRow(QStringLiteral("twoxxxxx222"), QStringLiteral("two2.mp4"), QStringLiteral("Two"), QStringLiteral("Two")));
    // The logged file name differs from tagged.mp4 on disk, so only the address embedded in the
    // file can lead to this row.
    log.insert(QStringLiteral("TAGGEDid001"), loggedRow(QStringLiteral("TAGGEDid001"), QStringLiteral("renamed.mp4"), QStringLiteral("Tagger"), QStringLiteral("Tagged title")));
    log.insert(QStringLiteral("clip0000001"), loggedRow(QStringLiteral("clip0000001"), QStringLiteral("clip.mp4"), QStringLiteral("Clipper"), QStringLiteral("Clip title")));
    // The file carries an address with no logged video id in it, so the match has to come from the
    // logged file name instead.
    log.insert(QStringLiteral("vimeo000001"), loggedRow(QStringLiteral("vimeo000001"), QStringLiteral("vimeo_tagged.mp4"), QStringLiteral("Vim"), QStringLiteral("Vimeo title")));
    // Logged in lower case while the timeline says Logged.MOV, which makes this the check that
    // names are compared without regard to case.
    log.insert(QStringLiteral("loggedMOV01"), loggedRow(QStringLiteral("loggedMOV01"), QStringLiteral("logged.mov"), QStringLiteral("Mov"), QStringLiteral("Mov title")));
    log.insert(QStringLiteral("visual00001"), loggedRow(QStringLiteral("visual00001"), QStringLiteral("original.mp4"), QStringLiteral("Vis"), QStringLiteral("Vis title")));

    FakeLibrary library;
    // Puts a real file where the relative and absolute paths of the timeline will point. Probing
    // and learning both depend on the file being there.
    const auto file = [this](const QString &name) { return writeFile(QStringLiteral("project/media/") + name, "data"); };
    const QString tagged = file(QStringLiteral("tagged.mp4"));
    const QString vimeo = file(QStringLiteral("vimeo_tagged.mp4"));
    const QString visual = file(QStringLiteral("visual.mp4"));
    const QString visualUnlogged = file(QStringLiteral("visual_unlogged.mp4"));
    const QString untagged = file(QStringLiteral("plain.mp4"));
    // The address may sit inside longer text. The id is the part after v=, without &t=3, while the
    // source is expected to keep the whole tag text as its address.
    library.embedded.insert(tagged, QStringLiteral("crvt-src like https://www.youtube.com/watch?v=TAGGEDid001&t=3"));
    library.embedded.insert(vimeo, QStringLiteral("https://vimeo.com/123456"));
    // A credit is added in brackets after the service's name, giving "Pexels (Jane Doe)".
    library.credits.insert(writeFile(QStringLiteral("project/media/pexels-jane-photo-1234567.jpg"), "jpeg"), QStringLiteral("Jane Doe"));
    // A credit that only repeats the service's name, in whatever case, adds nothing, so the
    // display name stays plain "Pexels".
    library.credits.insert(writeFile(QStringLiteral("project/media/pexels-same-photo-7654321.jpg"), "jpeg"), QStringLiteral("PEXELS"));
    library.records.insert(QStringLiteral("sidecar.mov"), record(QStringLiteral("A Film"), QStringLiteral("Studio S"), QStringLiteral("https://films.example/a")));
    // Stored under the video id and not under the file name, which shows that the id found in the
    // name is used for the lookup.
    library.records.insert(QStringLiteral("dQw4w9WgXcQ"), record(QStringLiteral("Original song"), QStringLiteral(""), QStringLiteral("")));
    // This entry sits among the video ids without being one. An index that holds nothing else
    // counts as empty, as a later test shows.
    library.hashIndex.insert(QStringLiteral("_v"), QStringLiteral("2"));
    // The 32 hex digits are two words of 16 digits, each equal to 0xff. They match the pair given
    // to visual.mp4 below, so the two hashes are identical.
    library.hashIndex.insert(QStringLiteral("visual00001"), QStringLiteral("1000|00000000000000ff00000000000000ff"));
    // Matches visual_unlogged.mp4 just as exactly, with 0xff00 in both words. This id has no log
    // row, though, so the visual match may not be used and the file stays unidentified.
    library.hashIndex.insert(QStringLiteral("notlogged01"), QStringLiteral("1000|000000000000ff00000000000000ff00"));
    library.hashes.insert(visual, PerceptualHashData{{0xff, 0xff}, 1.0});
    library.hashes.insert(visualUnlogged, PerceptualHashData{{0xff00, 0xff00}, 1.0});

    const QString m = QStringLiteral("media/");
    const Identification found = identify(
        {
            {QStringLiteral("@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4"), QStringLiteral(""), 0},
            {QStringLiteral("@some.one - A Title [abcdefghijk] (2024-02-02).mp4"), QStringLiteral(""), 10},
            {QStringLiteral("@hand-Title [abcdefghijX].mp4"), QStringLiteral(""), 20},
            {QStringLiteral("clip [abcdefgh].mp4"), QStringLiteral(""), 30},
            {QStringLiteral("none [zzzzzzzz].mp4"), QStringLiteral(""), 40},
            {QStringLiteral("two [twoxxxxx].mp4"), QStringLiteral(""), 50},
            {QStringLiteral("GettyImages-123456-crowd_walking.mp4"), QStringLiteral(""), 60},
            {QStringLiteral("GettyImages-99 [getty99999x].mp4"), QStringLiteral(""), 70},
            {QStringLiteral("unused.mp4"), m + QStringLiteral("unused.mp4"), std::nullopt},
            {QStringLiteral("pexels-jane-photo-1234567.jpg"), m + QStringLiteral("pexels-jane-photo-1234567.jpg"), std::nullopt},
            {QStringLiteral("pexels-same-photo-7654321.jpg"), QStringLiteral("file://localhost") + homePath(QStringLiteral("project/media/pexels-same-photo-7654321.jpg")), 80},
            {QStringLiteral("tagged.mp4"), QStringLiteral("file://") + tagged, 90},
            {QStringLiteral("vimeo_tagged.mp4"), vimeo, 100},
            {QStringLiteral("clip_proxy_1080p.mov"), QStringLiteral(""), 110},
            {QStringLiteral("Logged.MOV"), QStringLiteral(""), 120},
            {QStringLiteral("sidecar.mov"), QStringLiteral(""), 130},
            {QStringLiteral("visual.mp4"), m + QStringLiteral("visual.mp4"), 140},
            {QStringLiteral("visual_unlogged.mp4"), visualUnlogged, 150},
            {QStringLiteral("plain.mp4"), untagged, 160},
        },
        log, library.services());

    // One row per file: the list it must land in and the values it must carry there. The method is
    // empty for files that end up in neither main nor stock.
    struct Expected
    {
        const char *list; // "main", "stock", "unidentified", "none"
        std::optional<IdentificationMethod> method;
        QString videoId, displayName, fullTitle, sourceURL;
        // Set for rescued and visual matches whose logged name differs, so clip_proxy_1080p.mov
        // reports clip.mp4. vimeo_tagged.mp4 has the same name in the log and leaves it empty.
        // Matches by an id in the name or in a tag leave it empty even where the names differ, as
        // with short.mp4 and renamed.mp4.
        std::optional<QString> originalFilename = std::nullopt;
        bool logged = false; // the source carries its log row's date and label
    };
    // An unlogged id still identifies a file, with handle and title read from the name: "@some.one
    // - A Title [abcdefghijk] (2024-02-02).mp4" gives some.one and A Title. A bracketed id also
    // wins over the stock rule, so "GettyImages-99 [getty99999x].mp4" lands in main; having no
    // handle, it shows Unknown and its whole name as title. Without such an id,
    // GettyImages-123456-crowd_walking.mp4 is stock, with 123456 in its address and underscores
    // turned into spaces.
    const std::map<QString, Expected> expected{
        {QStringLiteral("@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4"),
         {"main", IdentificationMethod::Filename, QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Chan"), QStringLiteral("Song"), QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"),
          std::nullopt, true}},
        {QStringLiteral("@some.one - A Title [abcdefghijk] (2024-02-02).mp4"),
         {"main", IdentificationMethod::Filename, QStringLiteral("abcdefghijk"), QStringLiteral("some.one"), QStringLiteral("A Title"), QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk")}},
        {QStringLiteral("@hand-Title [abcdefghijX].mp4"),
         {"main", IdentificationMethod::Filename, QStringLiteral("abcdefghijX"), QStringLiteral("hand"), QStringLiteral("Title"), QStringLiteral("https://www.youtube.com/watch?v=abcdefghijX")}},
        {QStringLiteral("clip [abcdefgh].mp4"),
         {"main", IdentificationMethod::Filename, QStringLiteral("abcdefgh123"), QStringLiteral("Shorty"), QStringLiteral("Cut name"), QStringLiteral("https://www.youtube.com/watch?v=abcdefgh123"),
          std::nullopt, true}},
        {QStringLiteral("none [zzzzzzzz].mp4"), {"unidentified", std::nullopt, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {QStringLiteral("two [twoxxxxx].mp4"), {"unidentified", std::nullopt, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {QStringLiteral("GettyImages-123456-crowd_walking.mp4"),
         {"stock", IdentificationMethod::Stock, QStringLiteral(""), QStringLiteral("Getty Images"), QStringLiteral("crowd walking"),
          QStringLiteral("https://www.gettyimages.com/detail/photo/123456")}},
        {QStringLiteral("GettyImages-99 [getty99999x].mp4"),
         {"main", IdentificationMethod::Filename, QStringLiteral("getty99999x"), QStringLiteral("Unknown"), QStringLiteral("GettyImages-99 [getty99999x].mp4"),
          QStringLiteral("https://www.youtube.com/watch?v=getty99999x")}},
        {QStringLiteral("unused.mp4"), {"none", std::nullopt, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {QStringLiteral("pexels-jane-photo-1234567.jpg"),
         {"stock", IdentificationMethod::Stock, QStringLiteral(""), QStringLiteral("Pexels (Jane Doe)"), QStringLiteral("ID 1234567 (follow URL for current title)"),
          QStringLiteral("https://www.pexels.com/photo/1234567")}},
        {QStringLiteral("pexels-same-photo-7654321.jpg"),
         {"stock", IdentificationMethod::Stock, QStringLiteral(""), QStringLiteral("Pexels"), QStringLiteral("ID 7654321 (follow URL for current title)"),
          QStringLiteral("https://www.pexels.com/photo/7654321")}},
        {QStringLiteral("tagged.mp4"),
         {"main", IdentificationMethod::FileTag, QStringLiteral("TAGGEDid001"), QStringLiteral("Tagger"), QStringLiteral("Tagged title"),
          QStringLiteral("crvt-src like https://www.youtube.com/watch?v=TAGGEDid001&t=3"), std::nullopt, true}},
        {QStringLiteral("vimeo_tagged.mp4"),
         {"main", IdentificationMethod::Rescued, QStringLiteral("vimeo000001"), QStringLiteral("Vim"), QStringLiteral("Vimeo title"), QStringLiteral("https://www.youtube.com/watch?v=vimeo000001"),
          std::nullopt, true}},
        {QStringLiteral("clip_proxy_1080p.mov"),
         {"main", IdentificationMethod::Rescued, QStringLiteral("clip0000001"), QStringLiteral("Clipper"), QStringLiteral("Clip title"),
          QStringLiteral("https://www.youtube.com/watch?v=clip0000001"), QStringLiteral("clip.mp4"), true}},
        {QStringLiteral("Logged.MOV"),
         {"main", IdentificationMethod::Rescued, QStringLiteral("loggedMOV01"), QStringLiteral("Mov"), QStringLiteral("Mov title"), QStringLiteral("https://www.youtube.com/watch?v=loggedMOV01"),
          QStringLiteral("logged.mov"), true}},
        {QStringLiteral("sidecar.mov"), {"main", IdentificationMethod::Sidecar, QStringLiteral(""), QStringLiteral("Studio S"), QStringLiteral("A Film"), QStringLiteral("https://films.example/a")}},
        {QStringLiteral("visual.mp4"),
         {"main", IdentificationMethod::VisualMatch, QStringLiteral("visual00001"), QStringLiteral("Vis"), QStringLiteral("Vis title"), QStringLiteral("https://www.youtube.com/watch?v=visual00001"),
          QStringLiteral("original.mp4"), true}},
        {QStringLiteral("visual_unlogged.mp4"), {"unidentified", std::nullopt, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
        {QStringLiteral("plain.mp4"), {"unidentified", std::nullopt, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")}},
    };

    // Searches by the name used in the timeline, which is unique in this test, and returns a copy,
    // so later checks do not depend on the list.
    const auto findIn = [](const QList<MatchedSource> &list, const QString &name) -> std::optional<MatchedSource> {
        for (const MatchedSource &s : list)
            if (s.filename == name)
                return s;
        return std::nullopt;
    };
    for (const auto &[name, want] : expected) {
        // The table is checked in one loop, so the trace is what tells which file a failure
        // belongs to.
        SCOPED_TRACE(name.toStdString());
        const auto inMain = findIn(found.main, name);
        const auto inStock = findIn(found.stock, name);
        const bool unidentified = found.unidentified.contains(name);
        const std::string list = want.list;
        // The three checks together prove that a file is in its own list and in no other. For
        // "none" all three must be false.
        EXPECT_EQ(inMain.has_value(), list == "main");
        EXPECT_EQ(inStock.has_value(), list == "stock");
        EXPECT_EQ(unidentified, list == "unidentified");
        // A file is in main or in stock but not both, as the checks above established, so the
        // order of preference does not matter. With neither there are no details to compare.
        const auto source = inMain ? inMain : inStock;
        if (!source)
            continue;
        // Reading the method is valid here, because each row of the table that expects main or
        // stock sets one.
        EXPECT_EQ(source->identifiedBy, *want.method);
        EXPECT_EQ(source->videoId, want.videoId);
        EXPECT_EQ(source->displayName, want.displayName);
        EXPECT_EQ(source->fullTitle, want.fullTitle);
        EXPECT_EQ(source->sourceURL, want.sourceURL);
        EXPECT_EQ(source->originalFilename, want.originalFilename);
        const bool sidecar = want.method == IdentificationMethod::Sidecar;
        // The date comes from the log row if there is one, otherwise from the record's added date
        // for a sidecar match. Stock sources and unlogged ids have no date at all.
        EXPECT_EQ(source->downloadDate, want.logged ? QStringLiteral("2024-03-01 10:00") : sidecar ? QStringLiteral("2024-05-01 09:30") : QString());
        EXPECT_EQ(source->label, want.logged ? QStringLiteral("cut") : QString());
    }
    // The logged id finds its record before the file name would; a tagged source carries its own.
    EXPECT_EQ(findIn(found.main, QStringLiteral("@chan - Song [dQw4w9WgXcQ] (2024-01-01).mp4"))->originalSource->title, QStringLiteral("Original song"));
    EXPECT_EQ(findIn(found.main, QStringLiteral("sidecar.mov"))->originalSource->studio, QStringLiteral("Studio S"));
    // Relative paths are taken from the timeline's folder; only files past the first rules are
    // probed (side by side, so in any order), and hashes are computed only for what reaches the
    // visual rule.
    QStringList asked = library.asked;
    asked.sort();
    // vimeo_tagged.mp4 is asked for its tag but not for hashes, because its logged name settles it
    // before the visual rule. plain.mp4 goes through both and still ends up unidentified. The
    // photos and the files named by id are missing here, since earlier rules had already
    // recognised them.
    QStringList expectedAsked{QStringLiteral("tag ") + tagged, QStringLiteral("tag ") + vimeo, QStringLiteral("tag ") + visual, QStringLiteral("hash ") + visual,
                              QStringLiteral("tag ") + visualUnlogged, QStringLiteral("hash ") + visualUnlogged, QStringLiteral("tag ") + untagged,
                              QStringLiteral("hash ") + untagged};
    expectedAsked.sort();
    EXPECT_EQ(asked, expectedAsked);
    // Hashes are learned for identified downloads the index lacks whose file is there.
    EXPECT_EQ(library.learned, (QList<std::pair<QString, QString>>{{QStringLiteral("TAGGEDid001"), tagged}, {QStringLiteral("vimeo000001"), vimeo}}));
}

// Exports list a file under every use: each distinct file is read once, whatever its entries.
TEST_F(ClipIdentificationTest, AFileListedUnderManyEntriesIsReadOnce)
{
    FakeLibrary library;
    library.hashIndex.insert(QStringLiteral("_v"), QStringLiteral("2"));
    // A second entry makes the index count as filled. Without it no hashes would be computed, and
    // the request expected for plain.mp4 would never come.
    library.hashIndex.insert(QStringLiteral("someLogged1"), QStringLiteral("0"));
    const QString tagged = writeFile(QStringLiteral("project/harbour.mp4"), "x");
    const QString plain = writeFile(QStringLiteral("project/plain.mp4"), "x");
    library.embedded.insert(tagged, QStringLiteral("https://www.youtube.com/watch?v=TAGGEDid001"));
    LogIndex log;
    log.insert(QStringLiteral("TAGGEDid001"), loggedRow(QStringLiteral("TAGGEDid001"), QStringLiteral("renamed.mp4"), QStringLiteral("Tagger"), QStringLiteral("Tagged title")));
    // One file is listed by a relative path and the other by an absolute one, so reading once has
    // to work for both forms.
    QList<std::tuple<QString, QString, std::optional<qint64>>> entries;
    // Makes 100 entries for two files. The uses alternate, harbour.mp4 at frames 0, 20, 40 and
    // plain.mp4 at 10, 30, 50, so they do not overlap.
    for (int use = 0; use < 50; ++use) {
        entries.append({QStringLiteral("harbour.mp4"), QStringLiteral("harbour.mp4"), use * 20});
        entries.append({QStringLiteral("plain.mp4"), plain, use * 20 + 10});
    }
    const Identification found = identify(entries, log, library.services());
    QStringList asked = library.asked;
    asked.sort();
    // Three requests stand for all 100 entries. harbour.mp4 is settled by its tag and never
    // reaches the visual rule, so only plain.mp4 is hashed.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("hash ") + plain, QStringLiteral("tag ") + tagged, QStringLiteral("tag ") + plain}));
    // Without this the loop below would pass on an empty list. How many sources the 50 entries
    // produce is deliberately left open; only their id is fixed.
    ASSERT_FALSE(found.main.isEmpty());
    for (const MatchedSource &source : found.main)
        EXPECT_EQ(source.videoId, QStringLiteral("TAGGEDid001"));
    EXPECT_FALSE(found.unidentified.isEmpty());
    // The count of plain.mp4 equals the size of the list, so nothing else is in it, however often
    // the name appears.
    EXPECT_EQ(found.unidentified.count(QStringLiteral("plain.mp4")), found.unidentified.size());
}

TEST_F(ClipIdentificationTest, AnEmptyHashIndexComputesNothingAndLearnsEveryDownloadWithAFile)
{
    FakeLibrary library;
    // Only the entry that is not a video id, so there is nothing to compare against and hashing a
    // file would be wasted work.
    library.hashIndex.insert(QStringLiteral("_v"), QStringLiteral("2"));
    const QString a = writeFile(QStringLiteral("project/@a - x [aaaaaaaaaaa].mp4"), "x");
    const QString b = writeFile(QStringLiteral("project/b.mp4"), "x");
    LogIndex log;
    log.insert(QStringLiteral("bbbbbbbbbbb"), loggedRow(QStringLiteral("bbbbbbbbbbb"), QStringLiteral("b.mp4"), QStringLiteral("B"), QStringLiteral("b")));
    // The four files cover the cases of learning. The first is identified by its name alone and
    // needs no log row, the second by its logged name. The third has a valid id but no path, so
    // there is no file to learn from. The fourth has a path to a file that does not exist and is
    // not identified either.
    const Identification found = identify({{QStringLiteral("@a - x [aaaaaaaaaaa].mp4"), QStringLiteral("@a - x [aaaaaaaaaaa].mp4"), 0},
                                           {QStringLiteral("b.mp4"), b, 5},
                                           {QStringLiteral("c [ccccccccccc].mp4"), QStringLiteral(""), 9},
                                           {QStringLiteral("nothing.mp4"), QStringLiteral("nothing.mp4"), 7}},
                                          log, library.services());
    // nothing.mp4 passes all the name rules without a match, so it is the file that would have
    // been hashed had the index held any id.
    EXPECT_FALSE(std::any_of(library.asked.cbegin(), library.asked.cend(), [](const QString &q) { return q.startsWith(QStringLiteral("hash")); }));
    EXPECT_EQ(library.learned, (QList<std::pair<QString, QString>>{{QStringLiteral("aaaaaaaaaaa"), a}, {QStringLiteral("bbbbbbbbbbb"), b}}));
    EXPECT_EQ(found.unidentified, QStringList{QStringLiteral("nothing.mp4")});
}

TEST_F(ClipIdentificationTest, WithoutServicesOnlyTheNameRulesApply)
{
    const QString tagged = writeFile(QStringLiteral("project/tagged.mp4"), "x");
    // Neither the services nor the log hold anything, so each rule has to cope with a service that
    // is not set. The first file exists but cannot be read for a tag, and the eight characters in
    // the second are no full id and have no logged id to complete.
    const Identification found = identify({{QStringLiteral("tagged.mp4"), tagged, 0}, {QStringLiteral("x [abcdefgh].mp4"), QStringLiteral(""), 3}}, {}, IdentificationServices{});
    EXPECT_EQ(found.unidentified, (QStringList{QStringLiteral("tagged.mp4"), QStringLiteral("x [abcdefgh].mp4")}));
}

TEST_F(ClipIdentificationTest, ACompanionWavOfAnIdentifiedFileIsNotUnidentified)
{
    FakeLibrary library;
    // The records identify the two mp4 files by name, which gives the WAV files something to
    // accompany.
    library.records.insert(QStringLiteral("interview.mp4"), record(QStringLiteral("Interview"), QStringLiteral("Us"), QStringLiteral("")));
    library.records.insert(QStringLiteral("Talk.mp4"), record(QStringLiteral("Talk"), QStringLiteral("Us"), QStringLiteral("")));
    // interview.wav shares its base name with an identified file and is left out of the
    // unidentified list. The others miss by one detail each: interview.WAV.wav has the base name
    // interview.WAV, talk.wav differs in case from Talk, and Talk.mp3 is not a WAV file.
    const Identification found = identify({{QStringLiteral("interview.mp4"), QStringLiteral(""), 0},
                                           {QStringLiteral("interview.wav"), QStringLiteral(""), 1},
                                           {QStringLiteral("interview.WAV.wav"), QStringLiteral(""), 2},
                                           {QStringLiteral("Talk.mp4"), QStringLiteral(""), 3},
                                           {QStringLiteral("talk.wav"), QStringLiteral(""), 4},
                                           {QStringLiteral("Talk.mp3"), QStringLiteral(""), 5}},
                                          {}, library.services());
    EXPECT_EQ(found.unidentified, (QStringList{QStringLiteral("interview.WAV.wav"), QStringLiteral("talk.wav"), QStringLiteral("Talk.mp3")}));
}

TEST(FrameRanges, DeduplicateRanges)
{
    // Ranges are put in order of their start and joined when the next one begins at most two
    // frames after the current end: with an end of 100, a start of 102 joins and 103 does not. The
    // joined range keeps the larger end, so 10 to 20 inside 0 to 300 changes nothing. A lone range
    // that runs backwards comes back as it is. The last case holds the extreme values, where
    // working out the gap as next start minus current end would overflow 64 bits.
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
    // The ranges can be in any order, so the earliest appearance is the smallest start and not the
    // first range listed.
    const auto source = [](const char *name, QList<FrameRange> ranges) {
        MatchedSource s;
        s.filename = QString::fromUtf8(name);
        s.timelineAppearances = std::move(ranges);
        return s;
    };
    // early starts at 10, through its second range, and so comes before the two that start at 100.
    // Those tie and keep the order they had, as do the two sources that never appear, which go to
    // the end.
    QList<MatchedSource> sources{source("never1", {}),   source("late", {{500, 600}}), source("early", {{900, 950}, {10, 20}}),
                                 source("tieA", {{100, 110}}), source("never2", {}), source("tieB", {{100, 200}})};
    TimelineAnalysis::sortByAppearance(sources);
    QStringList order;
    for (const MatchedSource &s : sources)
        order << s.filename;
    EXPECT_EQ(order, (QStringList{QStringLiteral("early"), QStringLiteral("tieA"), QStringLiteral("tieB"), QStringLiteral("late"), QStringLiteral("never1"), QStringLiteral("never2")}));
}

TEST(ClipIdentification, FuzzyRescueStripsExportSuffixesOneAtATime)
{
    // The keys are base names in lower case without an extension, which is why CLIP_H264.MP4 can
    // be found and why the extension of the logged file may differ.
    LogIndex byBase;
    byBase.insert(QStringLiteral("clip"), row({.filename = QStringLiteral("clip.mp4")}));
    byBase.insert(QStringLiteral("clip_final"), row({.filename = QStringLiteral("clip_final.mov")}));
    // A known suffix is cut from the end and the rest is looked up, again and again until
    // something matches. clip_proxy_1080p becomes clip_proxy and then clip. clip_final_web stops
    // at clip_final, because that is already logged. clip_final itself gives clip: the lookup
    // comes only after a cut, so the full name is never tried, and clip.mp4 with nothing to cut
    // gives nothing. In clip_web_other the unknown ending blocks the known one before it.
    const struct
    {
        QString name;
        std::optional<QString> logged;
    } cases[] = {
        {QStringLiteral("clip_proxy_1080p.mov"), QStringLiteral("clip.mp4")},
        {QStringLiteral("CLIP_H264.MP4"), QStringLiteral("clip.mp4")},
        {QStringLiteral("clip_final_web.mp4"), QStringLiteral("clip_final.mov")},
        {QStringLiteral("clip_final.mp4"), QStringLiteral("clip.mp4")},
        {QStringLiteral("clip.mp4"), std::nullopt},
        {QStringLiteral("clip_other.mp4"), std::nullopt},
        {QStringLiteral("clip_web_other.mp4"), std::nullopt},
    };
    for (const auto &c : cases) {
        const auto found = TimelineAnalysis::fuzzyRescue(c.name, byBase);
        EXPECT_EQ(found ? std::optional(found->logged().row.filename) : std::nullopt, c.logged) << c.name.toStdString();
    }
    // The suffix can be cut here, but an empty index has nothing to match.
    EXPECT_FALSE(TimelineAnalysis::fuzzyRescue(QStringLiteral("clip_proxy.mp4"), {}));
}

TEST(ClipIdentification, HandlesAndAudioSources)
{
    // The handle runs from the leading @ to the dash, whether or not there are spaces around the
    // dash. Any further @ is removed, so "@a@b - t" gives ab. Without a leading @ there is no
    // handle, which is different from an empty one.
    EXPECT_EQ(TimelineAnalysis::handleOf(QStringLiteral("@chan - Title [x]")), QStringLiteral("chan"));
    EXPECT_EQ(TimelineAnalysis::handleOf(QStringLiteral("@chan-Title [x]")), QStringLiteral("chan"));
    EXPECT_EQ(TimelineAnalysis::handleOf(QStringLiteral("@a@b - t")), QStringLiteral("ab"));
    EXPECT_EQ(TimelineAnalysis::handleOf(QStringLiteral("chan - t")), std::nullopt);

    // The extensions are in lower case and without a dot, so song.M4A counts only because its
    // extension is lowered before the lookup.
    const QSet<QString> audio{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a")};
    const auto source = [](const char *name, const char *url) {
        MatchedSource s;
        s.filename = QString::fromUtf8(name);
        s.sourceURL = QString::fromUtf8(url);
        return s;
    };
    // Either sign is enough. The extension decides without an address, and a music service's
    // address decides even for an mp4. The host is compared without regard to case, and a
    // subdomain such as x.bandcamp.com counts too.
    EXPECT_TRUE(TimelineAnalysis::isAudioSource(source("song.M4A", ""), audio));
    EXPECT_TRUE(TimelineAnalysis::isAudioSource(source("clip.mp4", "https://SoundCloud.com/a/b"), audio));
    EXPECT_TRUE(TimelineAnalysis::isAudioSource(source("clip.mp4", "https://x.bandcamp.com/track/y"), audio));
    EXPECT_FALSE(TimelineAnalysis::isAudioSource(source("clip.mp4", "https://www.youtube.com/watch?v=x"), audio));
}

TEST_F(ClipIdentificationTest, PathsAreFileAddressesTakenFromTheTimelinesFolder)
{
    const QString folder = homePath(QStringLiteral("project"));
    // The result is a path in every case. A file address loses its prefix and an optional
    // localhost, and percent signs stay as they are, in addresses and in plain paths alike.
    // Relative paths are joined to the folder and tidied, so ../up.mp4 ends up beside the project
    // folder. A colon does not make an address: concat:clip.mp4 is a file name in the folder. An
    // empty path stays empty and does not turn into the folder itself.
    const struct
    {
        QString path;
        QString local;
    } cases[] = {
        {QStringLiteral("file://localhost/Users/me/a b.mov"), QStringLiteral("/Users/me/a b.mov")},
        // Decoded once, by the reader: what is left is the name.
        {QStringLiteral("file:///home/me/a%20b.mov"), QStringLiteral("/home/me/a%20b.mov")},
        {QStringLiteral("file:///home/me/clip.mp4"), QStringLiteral("/home/me/clip.mp4")},
        {QStringLiteral("/home/me/100%.mp4"), QStringLiteral("/home/me/100%.mp4")},
        {QStringLiteral("media/clip.mp4"), folder + QStringLiteral("/media/clip.mp4")},
        {QStringLiteral("../up.mp4"), homePath(QStringLiteral("up.mp4"))},
        {QStringLiteral("concat:clip.mp4"), folder + QStringLiteral("/concat:clip.mp4")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimelinePaths::localPath(c.path, folder), c.local) << c.path.toStdString();
    // Without a timeline folder a relative path has no base, so the result is empty instead of
    // depending on the current directory.
    EXPECT_EQ(TimelinePaths::localPath(QStringLiteral("media/clip.mp4"), {}), QString());

    // A Mac's decomposed accent finds the file written here composed, and the other way round.
    const QString composed = writeFile(QString::fromUtf8("project/caf\u00e9.mov"), "x");
    // Written the other way round: the accent is a separate character, U+0301, after a plain e,
    // which composing would merge into one.
    const QString decomposed = writeFile(QString::fromUtf8("project/the\u0301.mov"), "x");
    // The path returned is spelled as the file is stored and not as it was asked for. The request
    // has e followed by U+0301, while the file on disk has the single character U+00E9.
    EXPECT_EQ(TimelinePaths::localPath(QStringLiteral("file://") + composed.normalized(QString::NormalizationForm_D), {}), composed);
    EXPECT_EQ(TimelinePaths::localPath(decomposed.normalized(QString::NormalizationForm_C), {}), decomposed);
}

TEST_F(ClipIdentificationTest, UnmountedVolumesAreFoundOverTheMountRoots)
{
    // Two roots with one volume each, because a volume may be mounted under a different root from
    // the one its path in the timeline names.
    const QString media = homePath(QStringLiteral("media/me"));
    const QString mnt = homePath(QStringLiteral("mnt"));
    QDir().mkpath(media + QStringLiteral("/Mounted"));
    QDir().mkpath(mnt + QStringLiteral("/Backup"));
    // Only the volume's name is taken from a path: the part after /Volumes/ or /mnt/, and the part
    // after the user's name under /media/ or /run/media/. "/Volumes/" alone names no volume and is
    // passed over, as are home and relative paths. Backup is recorded under /run/media/me but
    // exists under the second root, so it counts as connected.
    const QList<TimelineFile> files{
        {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("file:///Volumes/Gone/a.mov")},
        {QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("/Volumes/Gone/b.mov")},
        {QStringLiteral("3"), QStringLiteral("c"), QStringLiteral("/Volumes/")},
        {QStringLiteral("4"), QStringLiteral("d"), QStringLiteral("file:///Volumes/Mounted/d.mov")},
        {QStringLiteral("5"), QStringLiteral("e"), QStringLiteral("/media/other/Away/e.mov")},
        {QStringLiteral("6"), QStringLiteral("f"), QStringLiteral("/media/me/Mounted/f.mov")},
        {QStringLiteral("7"), QStringLiteral("g"), QStringLiteral("/run/media/me/Backup/g.mov")},
        {QStringLiteral("8"), QStringLiteral("h"), QStringLiteral("/mnt/Zip Disk/h.mov")},
        {QStringLiteral("9"), QStringLiteral("i"), QStringLiteral("/home/me/i.mov")},
        {QStringLiteral("10"), QStringLiteral("j"), QStringLiteral("relative/j.mov")},
    };
    // Gone is used by two files but named once. The names come back sorted, since Gone is met
    // before Away in the files, and "Zip Disk" keeps its space.
    EXPECT_EQ(TimelinePaths::detectDisconnectedVolumes(files, homePath(QStringLiteral("project")), {media, mnt}),
              (QStringList{QStringLiteral("Away"), QStringLiteral("Gone"), QStringLiteral("Zip Disk")}));
}

} // namespace
