#pragma once

#include "core/records/HistoryEntry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class TextSlabs;

// The library's history entries, newest first, kept compact: each row's texts as UTF-8 side by
// side in blocks of a few thousand rows, with its id and where each text ends. A row is decoded
// into a HistoryEntry only when asked for, so a library of a million rows costs about the log's
// size, where entries of eleven UTF-16 strings each cost four times as much.
//
// Copies share the blocks; a change copies only the block it touches, so the history list, a
// worker and the library can each hold the entries, and a row put in front of a million costs
// a block, not the whole.
class EntryStore
{
public:
    enum class Field : quint8 {
        Date,
        Username,
        DisplayName,
        Title,
        Url,
        UploadDate,
        VideoId,
        Filename,
        Platform,
        ProjectTag,
        Sha256,
    };
    static constexpr int fieldCount = int(Field::Sha256) + 1;

    EntryStore() = default;
    // Newest first, as the library keeps them. Implicit: a small list of entries (a demo, a test)
    // stands wherever the library's entries do.
    EntryStore(const QList<HistoryEntry> &entries); // NOLINT(google-explicit-constructor)
    EntryStore(std::initializer_list<HistoryEntry> entries) : EntryStore(QList<HistoryEntry>(entries)) {}

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Row `i`, counted from the newest. Returned const so that a change meant for the store
    // cannot be made to a copy by mistake: setProjectTag and setId change rows.
    const HistoryEntry at(qsizetype i) const;
    const HistoryEntry operator[](qsizetype i) const { return at(i); }
    const HistoryEntry constFirst() const { return at(0); }
    const HistoryEntry first() const { return at(0); }
    const HistoryEntry constLast() const { return at(m_size - 1); }
    const HistoryEntry last() const { return at(m_size - 1); }

    QUuid id(qsizetype i) const;
    QString text(qsizetype i, Field field) const;
    // The text of stored UTF-8, a byte order mark at its start kept: it is part of the field.
    static QString decoded(QByteArrayView utf8);
    // Valid until the store changes. Every field but Field::Sha256: a digest of 64 lowercase hex
    // digits, the form nearly every row's takes, is kept as the 32 bytes they spell (a million
    // rows' digests took 64 MB as text), so text() gives it.
    QByteArrayView utf8(qsizetype i, Field field) const { return physicalUtf8(physical(i), field); }
    // Asks the processor for the text of `field` of row `i` ahead of its use; nothing for a row out
    // of range. Each row's text lies at a place of its own, which the processor does not foresee:
    // a pass over every row that asks for the row `prefetchAhead` further on before it reads one
    // waited for memory about half as long.
    void prefetch(qsizetype i, Field field) const
    {
        if (i >= 0 && i < m_size)
            __builtin_prefetch(physicalUtf8(physical(i), field).data());
    }
    static constexpr qsizetype prefetchAhead = 16;

private:
    struct Row;
    struct Block;

public:
    // One row's texts, its block found once: a reader of several fields of a row (the search
    // index, a search pass) would otherwise find the block again for each. Valid until the store
    // changes.
    class RowTexts
    {
    public:
        // Every field but Field::Sha256, as EntryStore::utf8().
        QByteArrayView utf8(Field field) const { return EntryStore::textOf(*m_block, *m_row, field); }
        QString text(Field field) const { return EntryStore::decodedTextOf(*m_block, *m_row, field); }

    private:
        friend class EntryStore;
        RowTexts(const Block &block, const Row &row) : m_block(&block), m_row(&row) {}
        const Block *m_block;
        const Row *m_row;
    };
    // Row `i`, counted from the newest.
    RowTexts rowTexts(qsizetype i) const;

    void setId(qsizetype i, const QUuid &id);
    void setProjectTag(qsizetype i, const QString &label);
    // Puts `entry` in front, as the newest.
    void prepend(const HistoryEntry &entry);
    // Puts every row of `newer` in front of these, keeping newer's order.
    void prependAll(const EntryStore &newer);
    // Drops the `count` newest rows.
    void removeNewest(qsizetype count);
    void clear() { *this = EntryStore(); }

    QList<HistoryEntry> toList() const;
    // Whether every row of both is held in the same memory: neither copied anything.
    bool sharesRowsWith(const EntryStore &other) const { return m_blocks == other.m_blocks; }

    // Rows counted from the oldest, the order a log is read in.
    qsizetype physical(qsizetype i) const { return m_size - 1 - i; }
    QByteArrayView physicalUtf8(qsizetype p, Field field) const;
    // Puts a row in front from its id and the UTF-8 of its texts, in Field order: a reader of the
    // log's bytes stores them without decoding them. With `slabs`, the texts of the blocks this
    // starts are carved from them, and a block ends early where its slab does; `slabs` must
    // outlive nothing but this call.
    void appendUtf8(const QUuid &id, const std::array<QByteArrayView, fieldCount> &texts,
                    TextSlabs *slabs = nullptr);
    // Copies row `p` (counted from the oldest) of `other` in front of these.
    void appendRowOf(const EntryStore &other, qsizetype p);
    // Puts every row of `newer` in front of these, keeping newer's order, by taking its blocks as
    // they are: a load's parts become one store without their texts written a second time.
    void prependTaking(EntryStore &&newer);
    // Drops the rows counted from the oldest whose flag is set (flags.size() == size()). Each
    // block keeps its place: its remaining rows move down within it, and a block left without
    // rows goes.
    void removePhysical(const std::vector<bool> &flags);
    void reserveRows(qsizetype rows);
    // Gives back the room the newest block kept for growing, its text's and its rows'.
    void squeeze();

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = HistoryEntry;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = const HistoryEntry;

        const_iterator() = default;
        const_iterator(const EntryStore *store, qsizetype i) : m_store(store), m_i(i) {}
        const HistoryEntry operator*() const { return m_store->at(m_i); }
        const HistoryEntry operator[](qsizetype n) const { return m_store->at(m_i + n); }
        const_iterator &operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_i; return was; }
        const_iterator &operator--() { --m_i; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_i; return was; }
        const_iterator &operator+=(qsizetype n) { m_i += n; return *this; }
        const_iterator &operator-=(qsizetype n) { m_i -= n; return *this; }
        const_iterator operator+(qsizetype n) const { return {m_store, m_i + n}; }
        const_iterator operator-(qsizetype n) const { return {m_store, m_i - n}; }
        qsizetype operator-(const_iterator other) const { return m_i - other.m_i; }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator &other) const { return m_i != other.m_i; }
        bool operator<(const const_iterator &other) const { return m_i < other.m_i; }
        qsizetype index() const { return m_i; }

    private:
        const EntryStore *m_store = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

private:
    using Ends = std::array<quint32, fieldCount>;
    // A row keeps each text's length in a byte: a log's texts are a date, names, a title, an
    // address, an id, a file name and a digest, nearly all shorter than 255 bytes, and a million
    // rows with two-byte ends held 12 MB more. The rare row with a longer text keeps its ends in
    // its block's wideEnds, at the slot in its first two lengths, with kWide as its last length.
    struct Row
    {
        QUuid id;
        quint32 start = 0;                          // of the row's first text in its block
        std::array<quint8, fieldCount> lengths{};   // of each text as stored
        // Whether the digest's text is stored as the 32 bytes its hex digits spell. In the byte
        // the row's alignment leaves free: a row still takes 32 bytes.
        bool packedDigest = false;
    };
    static_assert(sizeof(Row) == 32, "the digest's flag takes no room of its own");
    // A row's texts as its block stores them: its digest packed when `packedDigest`.
    struct Stored
    {
        std::array<QByteArrayView, fieldCount> texts;
        bool packedDigest = false;
    };
    static constexpr quint8 kWide = 0xFF;
    // A block's texts: on the heap, or in a slab that a reader carves. A copy of a block holds
    // its texts on the heap, so that a slab's bytes belong to one block alone, which changes
    // them in place without asking whether another holds them.
    struct Text
    {
        Text() = default;
        Text(const Text &other);
        Text &operator=(const Text &other) = delete;
        Text(Text &&other) noexcept = default;
        Text &operator=(Text &&other) noexcept = delete;
        ~Text();

        qsizetype size() const { return slab ? slabSize : heap.size(); }
        const char *constData() const { return slab ? slabData : heap.constData(); }
        char *data() { return slab ? slabData : heap.data(); }
        // Room for `bytes` more at the end, in the piece `slabs` carved when it can give it; the
        // new bytes' start. `rows` is how many rows the block holds, to judge what a full block
        // will take.
        char *grow(qsizetype bytes, qsizetype rows, TextSlabs *slabs);
        void append(QByteArrayView bytes);
        void truncate(qsizetype size);
        // Gives back the room kept for growing on the heap; a slab's piece kept none.
        void squeeze();

        QByteArray heap;
        std::shared_ptr<void> slab; // holds the slab of slabData, when the texts lie in one
        char *slabData = nullptr;
        qsizetype slabSize = 0;

    private:
        void moveToHeap();
    };
    struct Block
    {
        Text text;
        std::vector<Row> rows;
        std::vector<Ends> wideEnds;
    };
    // Rows per block: a change copies one block, about a megabyte of a typical log. Blocks taken
    // from other stores, or left shorter by a removal, may hold fewer.
    static constexpr qsizetype kBlockRows = 4096;
    // With blocks of other sizes, where the search for a row's block starts: one table entry for
    // every so many rows, fewer than a block taken from a load's part holds.
    static constexpr int kCoarseShift = 10;
    // The rows dropped from a block leave their texts unused there while these are at most this
    // share of its texts (one in so many bytes).
    static constexpr qsizetype kUnusedShare = 8;

    struct Place
    {
        size_t block;
        size_t row;
    };
    // The block of row `p` (counted from the oldest), and the row's place in it.
    Place placeOf(qsizetype p) const
    {
        if (m_regular)
            return {size_t(p / kBlockRows), size_t(p % kBlockRows)};
        size_t b = m_coarse[size_t(p >> kCoarseShift)];
        while (b + 1 < m_firsts.size() && m_firsts[b + 1] <= p)
            ++b;
        return {b, size_t(p - m_firsts[b])};
    }
    // Gives the blocks' first rows and the table where a row's search starts again, after the
    // blocks changed other than by rows put in front.
    void reindex();
    // Starts a block for the rows put in front from now on.
    void startBlock(std::shared_ptr<Block> block);
    // Gives back the room `block` kept for growing, when nothing else holds it.
    static void squeezeBlock(const std::shared_ptr<Block> &block);

    const Row &rowAt(qsizetype p) const;
    static bool isWide(const Row &row) { return row.lengths.back() == kWide; }
    static size_t wideSlotOf(const Row &row) { return size_t(row.lengths[0]) | size_t(row.lengths[1]) << 8; }
    static void setWideSlot(Row &row, size_t slot)
    {
        Q_ASSERT(slot <= 0xFFFF);
        row.lengths[0] = quint8(slot);
        row.lengths[1] = quint8(slot >> 8);
        row.lengths.back() = kWide;
    }
    // Where the texts before `field` end, from the row's start, in a narrow row.
    static quint32 narrowBegin(const Row &row, int field)
    {
        quint32 begin = 0;
        for (int f = 0; f < field; ++f)
            begin += row.lengths[size_t(f)];
        return begin;
    }
    static quint32 endOf(const Block &block, const Row &row, int field)
    {
        return isWide(row) ? block.wideEnds[wideSlotOf(row)][size_t(field)]
                           : narrowBegin(row, field) + row.lengths[size_t(field)];
    }
    static quint32 lengthOf(const Block &block, const Row &row) { return endOf(block, row, fieldCount - 1); }
    // A text of a row as stored; every field but a packed digest as it reads.
    static QByteArrayView storedOf(const Block &block, const Row &row, Field field);
    static Stored storedOf(const Block &block, const Row &row);
    static QByteArrayView textOf(const Block &block, const Row &row, Field field);
    // Any field's text, a packed digest's included.
    static QString decodedTextOf(const Block &block, const Row &row, Field field);
    // Gives `row` of `block` these ends: a wide row keeps its slot.
    static void setEnds(Block &block, Row &row, const Ends &ends);
    Block &writableBlock(qsizetype b);
    // The block the next row goes to, `length` bytes of texts: a new one when the last is full,
    // or when its piece of `slabs` cannot grow.
    Block &blockForAppend(qsizetype length, TextSlabs *slabs);
    // Whether the block's rows' texts follow each other in the rows' order (a changed label is
    // written at its block's end).
    static bool textsInRowOrder(const Block &block);
    static void addRow(Block &block, const QUuid &id, const Stored &stored, TextSlabs *slabs = nullptr);
    // Puts a row in front from its texts as stored.
    void appendStored(const QUuid &id, const Stored &stored, TextSlabs *slabs);

    std::vector<std::shared_ptr<Block>> m_blocks; // oldest first
    std::vector<qsizetype> m_firsts;              // each block's first row, counted from the oldest
    // Whether every block but the last holds kBlockRows rows: a row's block is then found by
    // division, and m_coarse is empty.
    bool m_regular = true;
    // Otherwise, for each kCoarseShift-th row from the oldest, the block that holds it.
    std::vector<quint32> m_coarse;
    qsizetype m_size = 0;
};
