#include "core/history/FileLookUpParts.h"
#include "core/history/FoundFiles.h"
#include "core/history/HistoryFileLookup.h"
#include "core/records/EntryStore.h"
#include "core/records/LoggedNames.h"

#include <QDir>
#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

const QString kFolder = QStringLiteral("/media/library");

HistoryEntry entryOf(const QString &filename, const QString &videoId = QString())
{
    HistoryEntry entry;
    entry.id = QUuid::createUuid();
    entry.filename = filename;
    entry.videoId = videoId;
    return entry;
}

// 200 entries, newest first: most files present under their own names, across several words of
// bits; a few found another way (without apostrophes, by the video id, by an id of several runs,
// without an id), the rest missing.
QList<HistoryEntry> library()
{
    QList<HistoryEntry> entries;
    for (int n = 0; n < 200; ++n)
        entries.append(entryOf(QStringLiteral("clip %1.mp4").arg(n), QStringLiteral("v%1").arg(n)));
    entries[5].filename = QStringLiteral("it's %1.mp4").arg(5);
    entries[64].filename = QStringLiteral("renamed away.mp4");
    entries[64].videoId = QStringLiteral("moved64");
    entries[110].filename = QStringLiteral("don't 110.mp4");
    entries[110].videoId.clear();
    entries[120].filename = QStringLiteral("renamed 120.mp4");
    entries[120].videoId = QStringLiteral("x-120");
    entries[140].filename = QStringLiteral("renamed 140.mp4");
    entries[140].videoId = QString::fromUtf8("ж140");
    return entries;
}

QStringList namesPresent(const QList<HistoryEntry> &entries)
{
    QStringList names{QStringLiteral("its 5.mp4"), QStringLiteral("graded [moved64].mp4"), QStringLiteral("dont 110.mp4"),
                      QStringLiteral("graded [x-120].mp4"), QString::fromUtf8("graded [ж140].mp4")};
    for (int n = 0; n < entries.size(); ++n) {
        if (n % 7 != 3 && n != 5 && n != 64 && n != 110 && n != 120 && n != 140)
            names.append(entries.at(n).filename);
    }
    return names;
}

// Every answer, by entry id: what the list shows for each row.
QHash<QUuid, QString> answers(const FoundFiles &found, const EntryStore &entries)
{
    QHash<QUuid, QString> files;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(found.has(i, entries), found.at(i, entries).has_value()) << i;
        if (const auto file = found.at(i, entries))
            files.insert(entries.id(i), *file);
    }
    return files;
}

} // namespace

// Looked up in parts, on any bounds: the same answer as one look-up per entry.
TEST(FoundFilesTest, PartsGiveEachEntryTheFileItsLookUpFinds)
{
    const QList<HistoryEntry> list = library();
    const EntryStore entries(list);
    const HistoryFileLookup::Listing listing(namesPresent(list), HistoryFileLookup::Listing::Lookups::Many);
    QSet<QString> logged;
    for (const HistoryEntry &entry : list)
        logged.insert(entry.filename);
    const LoggedNames names(logged);
    QHash<QUuid, QString> expected;
    for (const HistoryEntry &entry : list) {
        if (auto file = HistoryFileLookup::findFileIn(entry, kFolder, listing, names))
            expected.insert(entry.id, *file);
    }
    ASSERT_EQ(expected.value(list[5].id), kFolder + QStringLiteral("/its 5.mp4"));
    ASSERT_EQ(expected.value(list[64].id), kFolder + QStringLiteral("/graded [moved64].mp4"));
    ASSERT_EQ(expected.value(list[110].id), kFolder + QStringLiteral("/dont 110.mp4"));
    ASSERT_EQ(expected.value(list[120].id), kFolder + QStringLiteral("/graded [x-120].mp4"));
    ASSERT_EQ(expected.value(list[140].id), kFolder + QString::fromUtf8("/graded [ж140].mp4"));

    for (const std::vector<qsizetype> &bounds :
         {std::vector<qsizetype>{0, 200}, {0, 63, 64, 65, 200}, {0, 1, 130, 199, 200}}) {
        FoundFiles found = FoundFiles::lookUp(entries, bounds[0], bounds[1], kFolder, listing, names);
        for (size_t i = 1; i + 1 < bounds.size(); ++i)
            found.add(FoundFiles::lookUp(entries, bounds[i], bounds[i + 1], kFolder, listing, names));
        EXPECT_EQ(answers(found, entries), expected) << bounds.size();
        EXPECT_EQ(found.folder(), kFolder);
    }

    // Parts of any size taken by several threads, one of them joining after the others began.
    for (const qsizetype partSize : {1, 7, 64, 500}) {
        FileLookUpParts parts(entries, kFolder, HistoryFileLookup::Listing(namesPresent(list),
                                                                           HistoryFileLookup::Listing::Lookups::Many),
                              names, partSize);
        std::thread early([&parts] { parts.takeParts(); });
        parts.takeParts();
        std::thread late([&parts] { parts.takeParts(); });
        const FoundFiles found = parts.joined();
        early.join();
        late.join();
        EXPECT_EQ(answers(found, entries), expected) << partSize;
        EXPECT_EQ(found.folder(), kFolder);
    }
}

// A name stored as bytes that are not UTF-8 is looked for as the text the row shows.
TEST(FoundFilesTest, ANameStoredAsBytesThatAreNotUtf8IsLookedForAsItsText)
{
    EntryStore entries;
    std::array<QByteArrayView, EntryStore::fieldCount> texts{};
    texts[size_t(EntryStore::Field::Filename)] = QByteArrayView("bad \xFF.mp4");
    entries.appendUtf8(QUuid::createUuid(), texts);
    const QString shown = entries.text(0, EntryStore::Field::Filename);
    ASSERT_EQ(shown, QString::fromUtf8("bad \xEF\xBF\xBD.mp4"));
    const HistoryFileLookup::Listing listing({shown});
    const FoundFiles found = FoundFiles::lookUp(entries, 0, 1, kFolder, listing, LoggedNames(QSet<QString>{shown}));
    EXPECT_EQ(found.at(0, entries), QDir(kFolder).filePath(shown));
}

// New rows at the top by any count: each older entry keeps its file at its new position, and a
// new row has none until it is looked up.
TEST(FoundFilesTest, FilesFollowTheirEntriesWhenTheLogGrows)
{
    const QList<HistoryEntry> list = library();
    const EntryStore entries(list);
    const HistoryFileLookup::Listing listing(namesPresent(list), HistoryFileLookup::Listing::Lookups::Many);
    const FoundFiles before = FoundFiles::lookUp(entries, 0, entries.size(), kFolder, listing, {});
    const QHash<QUuid, QString> expected = answers(before, entries);
    for (const qsizetype added : {1, 63, 64, 65, 130}) {
        QList<HistoryEntry> grown;
        for (qsizetype n = 0; n < added; ++n)
            grown.append(entryOf(QStringLiteral("clip %1.mp4").arg(n))); // the names of files present
        grown.append(list);
        FoundFiles found = before;
        found.grew(added);
        EXPECT_EQ(answers(found, EntryStore(grown)), expected) << added;
    }
}

// A rewritten log: a file follows its entry's id; an entry that kept its id under another logged
// name keeps the file found for it until the next look-up; a gone or new entry has none. Rewrites
// that keep the entries' order and ones that do not.
TEST(FoundFilesTest, FilesFollowTheirIdsWhenTheLogIsRewritten)
{
    const QList<HistoryEntry> list = library();
    const EntryStore before(list);
    const HistoryFileLookup::Listing listing(namesPresent(list), HistoryFileLookup::Listing::Lookups::Many);
    const FoundFiles lookedUp = FoundFiles::lookUp(before, 0, before.size(), kFolder, listing, {});
    const QHash<QUuid, QString> was = answers(lookedUp, before);

    QList<HistoryEntry> reordered = list.mid(100); // the newest hundred deleted
    reordered.insert(0, entryOf(QStringLiteral("clip 150.mp4"))); // new, of a present name
    reordered[1].filename = QStringLiteral("relabelled.mp4");      // clip 100, its id kept
    reordered.append(list[64]);
    reordered.append(list[0]);
    QList<HistoryEntry> inOrder = list;
    inOrder.remove(150, 40);
    inOrder.remove(0, 3);
    inOrder[97].filename = QStringLiteral("relabelled.mp4"); // clip 100, its id kept
    QList<HistoryEntry> newAtTheEnd = inOrder;
    newAtTheEnd.append(entryOf(QStringLiteral("clip 5.mp4")));

    for (const QList<HistoryEntry> &rewritten : {reordered, inOrder, newAtTheEnd}) {
        FoundFiles found = lookedUp;
        const EntryStore after(rewritten);
        found.carry(before, after);
        QHash<QUuid, QString> expected;
        for (const HistoryEntry &entry : rewritten) {
            if (was.contains(entry.id))
                expected.insert(entry.id, was.value(entry.id));
        }
        ASSERT_EQ(expected.value(list[100].id), kFolder + QStringLiteral("/clip 100.mp4"));
        EXPECT_EQ(answers(found, after), expected);
    }
}

// An action's look-up sets a row's file: under the own name, elsewhere, outside the list's
// entries, or none.
TEST(FoundFilesTest, ASetFileReplacesWhateverWasFound)
{
    const QList<HistoryEntry> list = library();
    const EntryStore entries(list);
    FoundFiles found = FoundFiles::lookUp(entries, 0, entries.size(), kFolder,
                                          HistoryFileLookup::Listing(namesPresent(list)), {});
    const QString own = QDir(kFolder).filePath(list[3].filename);
    const QString outside = QStringLiteral("/elsewhere/copy.mp4");
    struct Case
    {
        qsizetype position;
        std::optional<QString> file;
    };
    const Case cases[] = {
        {3, own}, {3, outside}, {3, std::nullopt}, {3, own}, {0, std::nullopt}, {64, std::nullopt}, {64, own},
    };
    for (const Case &step : cases) {
        found.set(entries.id(step.position), step.position, entries, step.file);
        EXPECT_EQ(found.at(step.position, entries), step.file) << step.position;
        EXPECT_EQ(found.has(step.position, entries), step.file.has_value()) << step.position;
        const bool elsewhere = step.file && *step.file != QDir(kFolder).filePath(list[step.position].filename);
        EXPECT_EQ(found.keptFor(entries.id(step.position)).has_value(), elsewhere) << step.position;
    }
    const QUuid away = QUuid::createUuid();
    found.set(away, -1, entries, outside);
    EXPECT_EQ(found.keptFor(away), outside);
    found.set(away, -1, entries, std::nullopt);
    EXPECT_FALSE(found.keptFor(away));
}
