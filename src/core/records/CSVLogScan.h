#pragma once

// Reading the download log straight from its UTF-8 bytes, for the readers that load the whole log
// (history entries, readEntries, existingTags, the timeline's log index, the count of a bug
// report); not for use outside the log's readers.
//
// Every result equals what decoding the file as a whole, splitting it into lines, trimming each
// line and passing it to parseRow gives: field boundaries are ASCII bytes, which never occur
// inside a multi-byte sequence, so each field can be decoded on its own, once.

#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringDecoder>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace CSVLogger::detail {

// One field of a split line: its text with the quoting removed, and whether it began with a quote
// (which the repair of rows written by earlier versions goes by).
struct Field
{
    QString text;
    bool quoted = false;
};

// parseRow's answer for a line already split into `fields`, of a log whose header gave `columns`.
QStringList rowFromFields(QList<Field> fields, const LogColumns &columns);

// What a reader does with bytes that are not valid UTF-8: refuse the whole log (so that a rewrite
// never replaces bytes it could not decode) or read them as replacement characters.
enum class BadUtf8 { Refuse, Replace };

// Hands `take` every line of the file at `path` in order, with its index, trimmed, as valid UTF-8,
// but for a last line that does not count (lastLineCounts), which a crash cut short. Index 0 is
// the header's: the file's first line when it is one (isHeaderLine); rows count from 1, so in a
// file without a header the first row has index 1. The file is read in blocks, so its text is never held whole. False when
// the file cannot be opened, or with BadUtf8::Refuse when it is not valid UTF-8; lines handed on
// before that was found must then be disregarded.
bool forEachLine(const QString &path, BadUtf8 badUtf8,
                 const std::function<void(QByteArrayView line, qsizetype index)> &take);

// forEachLine for a reader that wants only the lines holding some bytes of its own: past the
// header, `mayHold` is handed runs of whole lines as the file holds them (not yet checked for
// UTF-8) and answers where the first byte lies that may belong to a line wanted (the run's size
// when none may); the lines before that one are passed over, neither checked nor handed on. The
// lines handed on are each what forEachLine hands on for it, and so is the index of the header
// (0); the others' indexes count only the lines handed on.
bool forEachLineMaybeHolding(const QString &path, BadUtf8 badUtf8,
                             const std::function<qsizetype(QByteArrayView lines)> &mayHold,
                             const std::function<void(QByteArrayView line, qsizetype index)> &take);

// forEachLine for the lines of the open `file` that start at a byte in [begin, end) (end < 0: to
// the end of the file): the ones it would hand on, in order, with index 0 only for the file's
// header. Reads at its own positions, so several threads can each read their part of one open file
// at once. False also on a read error in a part that ends before the file's end. `buffer` holds the
// bytes read, and is kept for the next call of the same thread.
bool forEachLineIn(const QFile &file, qint64 begin, qint64 end, BadUtf8 badUtf8, QByteArray &buffer,
                   const std::function<void(QByteArrayView line, qsizetype index)> &take);

// The number of rows DownloadLog::readEntries gives for the log at `path` (rows of at least seven
// fields, of those sharing a non-empty video id only the first), counted without decoding them;
// 0 when the log cannot be read.
qsizetype countEntries(const QString &path);

// The number of lines of the file at `path` (line feeds plus one), read without keeping its text;
// 0 when it cannot be opened. A size for reserving room before the file is read.
qsizetype countLines(const QString &path);

// One text per distinct byte string of a column, so that a value repeated from row to row (a
// handle, a label) is stored once and shared. Bounded: past tens of thousands of distinct values
// of a column new ones are decoded without being remembered, so a column that never repeats costs
// little; below that a large library's thousands of creators, labels and upload days are each
// held once. Any thread: the readers of one log's parts share one, so that each value is held
// once however many threads meet it.
class SharedTexts
{
public:
    // A value remembered: made once and never changed or moved until the table goes, so that a
    // reader given its number may read it again without the lock.
    struct Known
    {
        // Most repeated values (handles, dates, labels) are short: their bytes are kept here, so
        // that telling a value needs no read of memory of its own.
        static constexpr qsizetype kHeld = 20;

        quint64 hash = 0;
        quint32 size = 0;
        std::array<char, kHeld> held{}; // the bytes of a value of up to kHeld
        QByteArray bytes;               // those of a longer one
        QString text;

        QByteArrayView view() const
        {
            return size <= kHeld ? QByteArrayView(held.data(), qsizetype(size)) : QByteArrayView(bytes);
        }
    };

    // The hash `find` and the readers' own tables key a value by.
    static quint64 hashOf(qsizetype column, QByteArrayView bytes);
    // The number of the value of `bytes` (not empty; `hash` of hashOf) in `column`, remembered now
    // if it was not and there is room; -1 when there is none (decodeField is then its text).
    qint32 find(qsizetype column, QByteArrayView bytes, quint64 hash);
    // The value numbered `number` by find; any thread that was given the number, without a lock.
    const Known &known(qint32 number) const
    {
        return shares_[size_t(number >> kNumberBits)].at(number & ((1 << kNumberBits) - 1));
    }
    // The column of the value numbered `number`.
    static qsizetype columnOf(qint32 number) { return (number >> kNumberBits) / kShares; }
    // Numbers run below 1 << numberBits.
    static constexpr int numberBits = 20;

private:
    // A lock per share of the values, so that threads seldom wait for each other.
    static constexpr qsizetype kShares = 16;
    // A share's values, numbered within it, lie in chunks that never move once made.
    static constexpr int kNumberBits = 12;
    static_assert(columnCount * kShares <= (1 << (numberBits - kNumberBits)));
    static constexpr int kChunkBits = 6;
    struct Share
    {
        std::mutex lock;
        std::array<std::unique_ptr<Known[]>, ((1 << kNumberBits) >> kChunkBits)> chunks;
        qint32 count = 0;
        std::vector<qint32> slots; // numbers within the share, by hash, at most half full; -1 empty
        qint32 lookUp(QByteArrayView bytes, quint64 hash) const;
        void insert(qint32 at);
        const Known &at(qint32 at) const
        {
            return chunks[size_t(at >> kChunkBits)][size_t(at & ((1 << kChunkBits) - 1))];
        }
    };
    std::array<Share, columnCount * kShares> shares_;
};

// Splits log rows given as trimmed UTF-8 bytes into exactly the fields parseRow gives for their
// text. Keeps its buffers from row to row; one reader per load.
class RowReader
{
public:
    // Replaces the contents of `row` (whose storage is reused) with the fields of `line`.
    void parse(QByteArrayView line, QStringList &row);
    // Sets `row`, as LoggedRow() leaves it, to LoggedRow::fromFields of the fields parse gives:
    // built where it is kept, since a row is a few hundred bytes to move. Each text is decoded
    // once, straight into blocks that many rows share: a row costs no allocation of its own.
    void readRow(QByteArrayView line, LoggedRow &row);
    // The rows that follow are of a log whose header gave `columns` (the log's own until then).
    void useColumns(const LogColumns &columns) { columns_ = columns; }
    // useColumns for the header line `line` (index 0 of forEachLine).
    void takeHeader(QByteArrayView line) { columns_ = LogColumns::ofHeaderLine(line); }
    const LogColumns &columns() const { return columns_; }
    // Whether readRow looks the values of the columns that repeat up in the shared table (as it
    // does unless told otherwise), or decodes each as it comes (see rememberedValuesFromBytes).
    void rememberRepeatedValues(bool remember) { remember_ = remember; }
    // Takes the repeated texts of `other`'s rows for this reader's too, on any thread.
    void shareTextsWith(const RowReader &other)
    {
        shared_ = other.sharedTexts();
        seen_.clear();
    }

private:
    // Texts decoded into blocks that many of them share: one allocation for a hundred rows' worth
    // where each text made its own.
    class TextBlocks
    {
    public:
        // `bytes` decoded into the current block, as a string that shares the block.
        QString text(QByteArrayView bytes);

    private:
        // The block the next texts go into: its characters (taken while it was not yet shared,
        // since a shared string's data() would copy it), and how many are used.
        QString block_;
        QChar *chars_ = nullptr;
        qsizetype used_ = 0;
        QStringDecoder decoder_;
    };

    // The text of a value of a column whose values repeat (not empty; `hash` of
    // SharedTexts::hashOf), shared with every reader of the log.
    QString sharedText(qsizetype column, QByteArrayView bytes, quint64 hash);
    // The table of repeated texts, made when first asked for: a reader that is given another's
    // table never makes its own, whose tenth of a megabyte of fresh memory a first read paid for
    // page by page.
    const std::shared_ptr<SharedTexts> &sharedTexts() const
    {
        if (!shared_)
            shared_ = std::make_shared<SharedTexts>();
        return shared_;
    }

    // The values of the shared table this reader has met, found again without its lock: a lock
    // and a probe of the table for every repeated value kept the readers' threads waiting on
    // each other.
    class Seen
    {
    public:
        // The number of the value, or -1.
        qint32 find(const SharedTexts &shared, qsizetype column, QByteArrayView bytes, quint64 hash) const;
        void insert(const SharedTexts &shared, quint64 hash, qint32 number);
        void clear() { *this = Seen(); }
        // Asks for the memory that find(hash) reads first, so that the look-ups of one row's values
        // wait for memory together rather than one after another.
        void prefetchSlot(quint64 hash) const;
        // Asks for the value that find(hash) compares first, once its slot has arrived.
        void prefetchValue(const SharedTexts &shared, quint64 hash) const;

    private:
        // A slot holds a value's number and, above it, the top bits of its hash, so that a probe
        // seldom reads a value that is not the one looked for.
        static constexpr quint32 kEmpty = 0xFFFFFFFF;
        std::vector<quint32> slots_; // open addressing by hash, at most 70 % full
        qsizetype count_ = 0;
    };

    LogColumns columns_;
    LogFieldSplitter splitter_;
    bool remember_ = true;
    mutable std::shared_ptr<SharedTexts> shared_;
    Seen seen_; // of shared_'s values
    // The rows' own texts; apart from them, the values of the columns that repeat that are not
    // remembered, so that a value kept alone (a label gathered from every row) holds a block of
    // such values, never one of a hundred rows' titles and addresses.
    TextBlocks rowTexts_;
    TextBlocks valueTexts_;
};

// The size from which the readers of a whole log remember the values that repeat, so that each is
// held once. A smaller log repeats each value a few times at most, and a first read meets nearly
// every one first: looking them up costs more than the copies it saves, a few hundred kilobytes.
inline constexpr qint64 rememberedValuesFromBytes = qint64(4) << 20;

// The data rows of the log at `path` (its lines that are not blank, but the header), each as
// RowReader::readRow reads it under the log's header, bytes that are not UTF-8 read as replacement
// characters: handed to `take` on the calling thread in file order, with the index forEachLine
// gives the row's line and the header's columns (the log's own when it has none). A large log is
// read in parts on several threads meanwhile. When a read in parts has to be given up (a part
// could not be read), `startOver` is called and the rows are handed on again from the first, read
// in order. False when the log cannot be opened.
bool forEachLoggedRow(const QString &path, const std::function<void()> &startOver,
                      const std::function<void(LoggedRow &&row, qsizetype index, const LogColumns &columns)> &take);

// The data rows of one part of a log, each with its line's index counted from the part's first
// line (add the part's base, which forEachLoggedPart gives, for forEachLoggedRow's index).
struct LoggedRowsOfPart
{
    std::vector<std::pair<LoggedRow, qsizetype>> rows;
    qsizetype lines = 0;  // the lines that are not the header, blank ones included
    bool sawLine = false; // a line that is not blank
};

// The number of slots forEachLoggedPart hands parts in: [0, loggedPartSlots()).
qsizetype loggedPartSlots();

// forEachLoggedRow for readers that make something of each part's rows where they were read:
// `prepare` gets each part's rows on the thread that read them (several at once, each with its
// own `slot`, so that it may keep one result per slot), then `take` gets the same part on the
// calling thread, in file order, with the index of the line before the part's first (`base`) and
// the header's columns. The rows are the part's own until `take` returns: either may move them
// out. A log read in order is handed on in runs of rows, the same way. When a read in parts has to
// be given up, `startOver` is called and the rows are handed on again from the first, read in
// order. False when the log cannot be opened.
bool forEachLoggedPart(const QString &path, const std::function<void()> &startOver,
                       const std::function<void(qsizetype slot, LoggedRowsOfPart &part, const LogColumns &columns)> &prepare,
                       const std::function<void(qsizetype slot, LoggedRowsOfPart &part, qsizetype base,
                                                const LogColumns &columns)> &take);

// parseRow's answer for a line already split into pieces that `columns` repairs
// (repairsSplitRow): the fields of a row that an earlier version wrote with a comma in an unquoted
// column, put back into their columns where they can be.
QStringList rowFromPieces(const LogFieldSplitter::Fields &pieces, const LogColumns &columns);

// The text of one field's bytes (valid UTF-8), a byte order mark at its start included.
QString decodeField(QByteArrayView bytes);

} // namespace CSVLogger::detail
