#include "core/records/EntryStore.h"
#include "core/records/TextSlabs.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QStringList>

#include <functional>
#include <thread>

namespace {

QStringList fieldsOf(const HistoryEntry &entry)
{
    return {entry.date,    entry.username, entry.displayName, entry.title,      entry.url,    entry.uploadDate,
            entry.videoId, entry.filename, entry.platform,    entry.projectTag, entry.sha256};
}

// A digest of row `n`, in each of the forms a log holds: 64 lowercase hex digits, which the store
// packs, and the rest (upper case, none, a text that only looks like one), which it keeps as written.
QString digestOf(int n)
{
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256).toHex());
    switch (n % 4) {
    case 0:
        return hex;
    case 1:
        return hex.toUpper();
    case 2:
        return {};
    default:
        return hex.left(63) + QLatin1Char('g');
    }
}

HistoryEntry numbered(int n)
{
    const QString s = QString::number(n);
    return HistoryEntry{.id = QUuid::createUuid(),
                        .date = QStringLiteral("2024-01-01 10:00"),
                        .username = QStringLiteral("@u") + s,
                        .title = QStringLiteral("Title ") + s,
                        .url = QStringLiteral("https://v.example/") + s,
                        .videoId = QStringLiteral("id") + s,
                        .filename = s + QStringLiteral(".mp4"),
                        .platform = QStringLiteral("V"),
                        .sha256 = digestOf(n)};
}

// Rows across several of the store's blocks, newest first.
QList<HistoryEntry> manyEntries(int count)
{
    QList<HistoryEntry> entries;
    for (int n = count - 1; n >= 0; --n)
        entries.append(numbered(n));
    return entries;
}

void expectSame(const EntryStore &store, const QList<HistoryEntry> &entries)
{
    ASSERT_EQ(store.size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(fieldsOf(store.at(i)), fieldsOf(entries.at(i))) << "row " << i;
        ASSERT_EQ(store.id(i), entries.at(i).id) << "row " << i;
        // A row's texts read through its block found once, as the search reads them.
        const EntryStore::RowTexts texts = store.rowTexts(i);
        const QStringList expected = fieldsOf(entries.at(i));
        for (int f = 0; f < EntryStore::fieldCount; ++f)
            ASSERT_EQ(texts.text(EntryStore::Field(f)), expected.at(f)) << "row " << i << ", field " << f;
    }
}

// The rows of `part` (newest first) put in front one by one from their UTF-8, as a reader of the
// log puts them, with their texts carved from `slabs`.
EntryStore carvedFrom(TextSlabs &slabs, const QList<HistoryEntry> &part)
{
    EntryStore store;
    for (auto entry = part.crbegin(); entry != part.crend(); ++entry) {
        std::array<QByteArray, EntryStore::fieldCount> utf8;
        std::array<QByteArrayView, EntryStore::fieldCount> views;
        const QStringList fields = fieldsOf(*entry);
        for (int f = 0; f < EntryStore::fieldCount; ++f) {
            utf8[size_t(f)] = fields.at(f).toUtf8();
            views[size_t(f)] = utf8[size_t(f)];
        }
        store.appendUtf8(entry->id, views, &slabs);
    }
    return store;
}

} // namespace

TEST(EntryStoreTest, GivesBackEveryTextAsItWasGiven)
{
    const QChar bom(0xFEFF);
    const QList<HistoryEntry> entries = {
        HistoryEntry{.id = QUuid::createUuid(),
                     .date = QStringLiteral("2024-03-08 14:22"),
                     .username = QString(bom) + QStringLiteral("@name"), // a mark the decoder would drop
                     .displayName = QString(2, bom),
                     .title = QStringLiteral("Über, \"quoted\"\nline 🎬"),
                     .url = QStringLiteral("https://v.example/a"),
                     .filename = QStringLiteral("'=sum.mp4"),
                     .platform = QStringLiteral("Other"),
                     .projectTag = QStringLiteral("reel"),
                     .sha256 = QString(70000, QLatin1Char('f'))}, // longer than any short length
        HistoryEntry{.id = QUuid::createUuid()},                  // every text empty
    };
    const EntryStore store(entries);
    expectSame(store, entries);
    EXPECT_EQ(store.text(0, EntryStore::Field::Username), entries.at(0).username);
    EXPECT_EQ(store.utf8(0, EntryStore::Field::Title), entries.at(0).title.toUtf8());
    EXPECT_EQ(store.toList().size(), 2);
}

TEST(EntryStoreTest, GivesBackEveryDigestAsItWasWritten)
{
    const QString digest = QStringLiteral("00ff") + QString(56, QLatin1Char('7')) + QStringLiteral("a9f0");
    const struct
    {
        const char *name;
        QString sha256;
    } cases[] = {
        {"lowercase hex", digest},
        {"every digit", QStringLiteral("0123456789abcdef").repeated(4)},
        {"upper case", digest.toUpper()},
        {"one digit upper case", digest.left(63) + QLatin1Char('F')},
        {"a digit short", digest.left(63)},
        {"a digit more", digest + QLatin1Char('0')},
        {"a letter past f", QLatin1Char('g') + digest.mid(1)},
        {"the sign after 9", digest.left(20) + QLatin1Char(':') + digest.mid(21)},
        {"the sign before 0", digest.left(40) + QLatin1Char('/') + digest.mid(41)},
        {"the sign before a", digest.left(50) + QLatin1Char('`') + digest.mid(51)},
        {"a digit of another script", digest.left(62) + QString::fromUtf8("\u0660") + QLatin1Char('0')},
        {"none", QString()},
    };
    QList<HistoryEntry> entries;
    for (int n = 0; n < int(std::size(cases)); ++n) {
        HistoryEntry entry = numbered(n);
        entry.sha256 = cases[n].sha256;
        entries.append(entry);
    }
    EntryStore store(entries);
    for (qsizetype i = 0; i < store.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(store.at(i).sha256, cases[i].sha256);
        EXPECT_EQ(store.text(i, EntryStore::Field::Sha256), cases[i].sha256);
        EXPECT_EQ(store.utf8(i, EntryStore::Field::Title), entries.at(i).title.toUtf8()) << "the texts beside it";
    }
    // Copied into another store, a label changed, rows removed: each keeps its digest's form.
    EntryStore copied;
    copied.prependAll(store);
    copied.setProjectTag(0, QStringLiteral("label"));
    entries[0].projectTag = QStringLiteral("label");
    std::vector<bool> dropped(size_t(copied.size()), false);
    dropped[1] = true;
    copied.removePhysical(dropped);
    entries.removeAt(entries.size() - 2);
    expectSame(copied, entries);
}

TEST(EntryStoreTest, TextsAroundTheLengthARowKeepsInABytePassWhole)
{
    // A text of 255 bytes or more makes its row keep its ends apart: the row's neighbours, a label
    // set across that line either way, and a removal that moves such rows down keep every text.
    struct Case
    {
        const char *name;
        QString HistoryEntry::*member;
        qsizetype length;
    };
    const Case cases[] = {
        {"the first text at 254 bytes", &HistoryEntry::date, 254},
        {"the first text at 255 bytes", &HistoryEntry::date, 255},
        {"a middle text at 255 bytes", &HistoryEntry::title, 255},
        {"a middle text at 256 bytes", &HistoryEntry::filename, 256},
        {"the last text at 255 bytes", &HistoryEntry::sha256, 255},
        {"the last text at 70,000 bytes", &HistoryEntry::sha256, 70000},
    };
    for (const Case &c : cases) {
        QList<HistoryEntry> entries = manyEntries(4200);
        for (qsizetype i = 0; i < entries.size(); i += 3)
            entries[i].*c.member = QString(c.length, QLatin1Char('a' + char(i % 26)));
        EntryStore store(entries);
        expectSame(store, entries);
        // Labels across the line both ways, on a long row and a short one.
        for (const qsizetype i : {qsizetype(3), qsizetype(4), qsizetype(4100)}) {
            const QString label = i == 4 ? QString(300, QLatin1Char('L')) : QStringLiteral("short");
            store.setProjectTag(i, label);
            entries[i].projectTag = label;
        }
        store.setProjectTag(4, QStringLiteral("short again"));
        entries[4].projectTag = QStringLiteral("short again");
        // Every other row goes: the rows left move down within their blocks.
        std::vector<bool> flags(size_t(store.size()));
        QList<HistoryEntry> kept;
        for (qsizetype p = 0; p < store.size(); ++p)
            flags[size_t(p)] = p % 2 == 1;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!flags[size_t(store.physical(i))])
                kept.append(entries.at(i));
        }
        store.removePhysical(flags);
        SCOPED_TRACE(c.name);
        expectSame(store, kept);
    }
}

TEST(EntryStoreTest, AChangeToACopyLeavesTheOriginalAsItWas)
{
    const QList<HistoryEntry> entries = manyEntries(10000);
    const EntryStore original(entries);
    struct Case
    {
        const char *name;
        std::function<void(EntryStore &, QList<HistoryEntry> &)> change;
    };
    const HistoryEntry newest = numbered(10000);
    const HistoryEntry other = numbered(10001);
    const Case cases[] = {
        {"a label in the oldest block",
         [](EntryStore &s, QList<HistoryEntry> &l) {
             s.setProjectTag(9999, QStringLiteral("final"));
             l[9999].projectTag = QStringLiteral("final");
         }},
        {"a label in the newest block, twice",
         [](EntryStore &s, QList<HistoryEntry> &l) {
             s.setProjectTag(0, QStringLiteral("a much longer label than before"));
             s.setProjectTag(0, QString());
             l[0].projectTag.clear();
         }},
        {"an id",
         [](EntryStore &s, QList<HistoryEntry> &l) {
             const QUuid id = QUuid::createUuid();
             s.setId(5000, id);
             l[5000].id = id;
         }},
        {"a row put in front",
         [&newest](EntryStore &s, QList<HistoryEntry> &l) {
             s.prepend(newest);
             l.prepend(newest);
         }},
        {"the newest rows dropped and others put in their place",
         [&newest, &other](EntryStore &s, QList<HistoryEntry> &l) {
             s.removeNewest(1810); // into the block before the newest
             l.remove(0, 1810);
             s.prependAll(EntryStore{newest, other});
             l.prepend(other);
             l.prepend(newest);
         }},
        {"rows removed across blocks",
         [](EntryStore &s, QList<HistoryEntry> &l) {
             std::vector<bool> flags(size_t(s.size()), false);
             for (const qsizetype p : {qsizetype(0), qsizetype(4095), qsizetype(4096), qsizetype(9999)})
                 flags[size_t(p)] = true;
             s.removePhysical(flags);
             for (const qsizetype p : {qsizetype(9999), qsizetype(4096), qsizetype(4095), qsizetype(0)})
                 l.remove(l.size() - 1 - p);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EntryStore copy = original;
        QList<HistoryEntry> expected = entries;
        c.change(copy, expected);
        expectSame(copy, expected);
        expectSame(original, entries);
    }
}

TEST(EntryStoreTest, IteratesNewestFirst)
{
    const QList<HistoryEntry> entries = manyEntries(5);
    const EntryStore store(entries);
    QStringList titles;
    for (const HistoryEntry &entry : store)
        titles.append(entry.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Title 4"), QStringLiteral("Title 3"), QStringLiteral("Title 2"),
                               QStringLiteral("Title 1"), QStringLiteral("Title 0")}));
    EXPECT_EQ(store.physical(0), 4);
    EXPECT_EQ(store.physicalUtf8(0, EntryStore::Field::Title), QByteArrayView("Title 0"));
}

TEST(EntryStoreTest, RemovingRowsOfAStoreItHoldsAlone)
{
    // Rows a store holds alone are moved within its blocks; a label changed before (its texts
    // then lie at its block's end) or a copy that shares the blocks has them copied instead.
    // The rows' numbers grow longer from the oldest on, so a row moved into an earlier block may
    // need more room than the rows it replaces.
    struct Case
    {
        const char *name;
        std::vector<qsizetype> removed; // counted from the oldest
        bool relabel = false;
        bool shared = false;
        // Rows whose texts are too long for the short ends most rows keep: moved into another
        // block, their ends must move with them.
        std::vector<qsizetype> long_ = {};
        QString label = QStringLiteral("relabelled");
        qsizetype relabelled = 5; // counted from the oldest
    };
    const QString longText(70000, QLatin1Char('x'));
    const std::vector<qsizetype> acrossBlocks = {0, 4095, 4096, 4097, 8191, 9999};
    std::vector<qsizetype> aWholeBlock;
    for (qsizetype p = 4096; p < 8192; ++p)
        aWholeBlock.push_back(p);
    std::vector<qsizetype> everyRow;
    for (qsizetype p = 0; p < 10000; ++p)
        everyRow.push_back(p);
    const Case cases[] = {
        {"rows across blocks", acrossBlocks},
        {"a whole block", aWholeBlock},
        {"the newest rows", {9997, 9998, 9999}},
        {"every row", everyRow},
        {"a row after a label changed", acrossBlocks, true},
        {"rows of blocks a copy shares", acrossBlocks, false, true},
        {"rows too long for short ends", acrossBlocks, false, false, {3, 4094, 4098, 4099, 8192, 8193, 9998}},
        {"every row but long ones", everyRow, false, false, {9998}},
        {"a row a label made long", acrossBlocks, true, false, {4098}, longText},
        // Its texts written again at its block's end leave a gap before them, the rows' order kept.
        {"rows before a block's last row, relabelled", {0, 17, 4000}, true, false, {}, QStringLiteral("relabelled"), 4095},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<HistoryEntry> entries = manyEntries(10000);
        std::vector<bool> flags(size_t(entries.size()), false);
        for (const qsizetype p : c.removed)
            flags[size_t(p)] = true;
        for (const qsizetype p : c.long_) {
            entries[entries.size() - 1 - p].title = longText;
            flags[size_t(p)] = false;
        }
        EntryStore store(entries);
        if (c.relabel) {
            store.setProjectTag(store.size() - 1 - c.relabelled, c.label);
            entries[entries.size() - 1 - c.relabelled].projectTag = c.label;
            // A long row made short again keeps its texts.
            if (!c.long_.empty()) {
                const qsizetype i = store.size() - 1 - c.long_.front();
                store.setProjectTag(i, QStringLiteral("short"));
                entries[i].projectTag = QStringLiteral("short");
            }
        }
        const EntryStore copy = c.shared ? store : EntryStore();
        expectSame(store, entries);
        store.removePhysical(flags);
        for (qsizetype p = qsizetype(flags.size()) - 1; p >= 0; --p) {
            if (flags[size_t(p)])
                entries.remove(entries.size() - 1 - p);
        }
        expectSame(store, entries);
        // What is left still takes rows.
        const HistoryEntry newest = numbered(123456);
        store.prepend(newest);
        entries.prepend(newest);
        expectSame(store, entries);
    }
}

namespace {

// Parts of 1,500 rows (less than a block), 1 row, a whole block, 4,200 rows (a block and a
// part-filled one) and 300, each newest first, with a few rows too long for short ends, one at
// each part's edges. `padding` lengthens every other title.
std::vector<QList<HistoryEntry>> partsOfEverySize(const QString &longText, int padding = 0)
{
    const std::vector<int> partRows = {1500, 1, 4096, 4200, 300};
    std::vector<QList<HistoryEntry>> parts;
    int n = 0;
    for (const int rows : partRows) {
        QList<HistoryEntry> part;
        for (int r = 0; r < rows; ++r, ++n) {
            HistoryEntry entry = numbered(n);
            entry.title += QString(padding, QLatin1Char('p'));
            if (r == 0 || r == rows - 1 || r == 1200)
                entry.title = longText;
            part.prepend(entry);
        }
        parts.push_back(part);
    }
    return parts;
}

// Every change to the store that `build` makes of `parts` (the oldest part first), alone and as a
// copy sharing its blocks, against the same change to a list.
void expectEveryChangeOf(const std::vector<QList<HistoryEntry>> &parts, const QString &longText,
                         const std::function<EntryStore()> &build)
{
    QList<HistoryEntry> entries; // newest first
    for (const QList<HistoryEntry> &part : parts)
        entries = part + entries;
    const EntryStore irregular = build();
    const qsizetype total = entries.size();
    // Rows counted from the oldest at the edges of the blocks taken above.
    const std::vector<qsizetype> edges = {0, 1499, 1500, 1501, 5596, 5597, 9692, 9693, 9796, 9797, total - 1};

    struct Case
    {
        const char *name;
        std::function<void(EntryStore &, QList<HistoryEntry> &)> change;
    };
    const auto remove = [](EntryStore &s, QList<HistoryEntry> &l, const std::vector<qsizetype> &physical) {
        std::vector<bool> flags(size_t(s.size()), false);
        for (const qsizetype p : physical)
            flags[size_t(p)] = true;
        s.removePhysical(flags);
        QList<HistoryEntry> kept;
        for (qsizetype i = 0; i < l.size(); ++i) {
            if (!flags[size_t(l.size() - 1 - i)])
                kept.append(l.at(i));
        }
        l = kept;
    };
    const auto prependNumbered = [](EntryStore &s, QList<HistoryEntry> &l, int count) {
        for (int k = 0; k < count; ++k) {
            const HistoryEntry entry = numbered(200000 + k);
            s.prepend(entry);
            l.prepend(entry);
        }
    };
    std::vector<qsizetype> oneRowBlockAndMore = {1500};
    for (qsizetype p = 1501; p < 5597; ++p)
        oneRowBlockAndMore.push_back(p);
    oneRowBlockAndMore.push_back(9750);
    const Case cases[] = {
        {"nothing changed", [](EntryStore &, QList<HistoryEntry> &) {}},
        {"rows put in front of a part-filled block, past where a new block starts",
         [&](EntryStore &s, QList<HistoryEntry> &l) { prependNumbered(s, l, 4000); }},
        {"the newest rows dropped across blocks, and rows put in front",
         [&](EntryStore &s, QList<HistoryEntry> &l) {
             s.removeNewest(500); // the last part whole and into the one before
             l.remove(0, 500);
             prependNumbered(s, l, 10);
         }},
        {"every row dropped from the newest", [](EntryStore &s, QList<HistoryEntry> &l) {
             s.removeNewest(s.size() + 1);
             l.clear();
         }},
        {"a label and an id changed in blocks of other sizes",
         [&](EntryStore &s, QList<HistoryEntry> &l) {
             for (const qsizetype p : edges) {
                 const qsizetype i = total - 1 - p;
                 s.setProjectTag(i, QStringLiteral("edge"));
                 l[i].projectTag = QStringLiteral("edge");
                 const QUuid id = QUuid::createUuid();
                 s.setId(i, id);
                 l[i].id = id;
             }
         }},
        {"rows removed at the blocks' edges", [&](EntryStore &s, QList<HistoryEntry> &l) { remove(s, l, edges); }},
        {"removals that empty a block of one row and a whole block",
         [&](EntryStore &s, QList<HistoryEntry> &l) {
             remove(s, l, oneRowBlockAndMore);
             prependNumbered(s, l, 3);
         }},
        // A removal leaves a slab's texts where they were; a copy of such a block keeps the gaps,
        // which its own removal then closes.
        {"a removal in a block copied with the gaps of an earlier one",
         [&](EntryStore &s, QList<HistoryEntry> &l) {
             remove(s, l, edges);
             const EntryStore sharing = s;
             const QList<HistoryEntry> shared = l;
             const qsizetype i = s.size() - 1 - 2000;
             const QUuid id = QUuid::createUuid();
             s.setId(i, id);
             l[i].id = id;
             remove(s, l, {1700, 1701, 4000});
             expectSame(sharing, shared);
         }},
        {"a removal after a label changed", [&](EntryStore &s, QList<HistoryEntry> &l) {
             s.setProjectTag(total - 1 - 3100, longText);
             l[total - 1 - 3100].projectTag = longText;
             remove(s, l, edges);
         }},
        {"a store of blocks of every size put in front of another, and copied in front",
         [&](EntryStore &s, QList<HistoryEntry> &l) {
             EntryStore more = s;
             const QList<HistoryEntry> copied = l;
             s.prependTaking(std::move(more));
             l = copied + l;
             s.prependAll(EntryStore(copied.mid(0, 5)));
             l = copied.mid(0, 5) + l;
         }},
        {"a block put in front of an empty store, and an empty one in front",
         [](EntryStore &s, QList<HistoryEntry> &) {
             EntryStore taken = std::move(s);
             s = EntryStore();
             s.prependTaking(std::move(taken));
             s.prependTaking(EntryStore());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Changed as a copy that shares every block, which must stay as it was.
        EntryStore copy = irregular;
        QList<HistoryEntry> expected = entries;
        c.change(copy, expected);
        expectSame(copy, expected);
        expectSame(irregular, entries);
        // And changed alone, where a removal moves the rows within the blocks it holds.
        EntryStore alone = build();
        expected = entries;
        c.change(alone, expected);
        expectSame(alone, expected);
    }
}

} // namespace

TEST(EntryStoreTest, RowsOfBlocksOfEverySize)
{
    // A load takes its parts' blocks as they are, and a removal leaves blocks shorter: every
    // operation must find a row's block wherever the blocks begin.
    const QString longText(70000, QLatin1Char('x'));
    const std::vector<QList<HistoryEntry>> parts = partsOfEverySize(longText);
    expectEveryChangeOf(parts, longText, [&parts] {
        EntryStore store;
        for (const QList<HistoryEntry> &part : parts)
            store.prependTaking(EntryStore(part));
        return store;
    });
}

TEST(EntryStoreTest, RowsOfBlocksCarvedFromSlabs)
{
    // As a load reads: two readers take turns at the parts, each carving its parts' texts one
    // after another from its own slabs, with rows long enough that blocks end where a slab does.
    // Every change must work on such blocks, shared by the blocks of other parts and copies.
    const QString longText(70000, QLatin1Char('x'));
    const std::vector<QList<HistoryEntry>> parts = partsOfEverySize(longText, 400);
    expectEveryChangeOf(parts, longText, [&parts] {
        TextSlabs readers[2];
        EntryStore store;
        for (size_t i = 0; i < parts.size(); ++i)
            store.prependTaking(carvedFrom(readers[i % 2], parts[i]));
        return store;
    });
}

TEST(EntryStoreTest, CarvedTextsOutliveTheirReaderAndTheirFirstHolder)
{
    QList<HistoryEntry> entries = manyEntries(40);
    // A row too long for any slab lies on the heap, between rows in slabs.
    entries[20].title = QString(int(TextSlabs::kSlabBytes) + 10, QLatin1Char('t'));

    // Carved on one thread, read and changed on another, let go on a third.
    EntryStore carved;
    std::thread([&] {
        TextSlabs slabs;
        carved = carvedFrom(slabs, entries);
    }).join();
    expectSame(carved, entries);

    // A copy changed in every block holds its own texts: the slabs go with the original, and
    // the copy still reads, changes and grows.
    EntryStore copy = carved;
    QList<HistoryEntry> expected = entries;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QUuid id = QUuid::createUuid();
        copy.setId(i, id);
        expected[i].id = id;
    }
    carved = EntryStore();
    expectSame(copy, expected);
    copy.setProjectTag(3, QStringLiteral("tag"));
    expected[3].projectTag = QStringLiteral("tag");
    const HistoryEntry newest = numbered(1000);
    copy.prepend(newest);
    expected.prepend(newest);
    expectSame(copy, expected);
    std::thread([moved = std::move(copy)]() mutable { moved = EntryStore(); }).join();
}
