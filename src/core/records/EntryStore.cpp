#include "core/records/EntryStore.h"

#include "core/base/ResidentMemory.h"
#include "core/records/CSVLogScan.h"
#include "core/records/TextSlabs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies `size` bytes between places apart. A row's texts are a few dozen bytes each, and a call
// of the library's copy for each of a row's eleven took a twentieth of a load: up to 32 bytes are
// two overlapping moves of a fixed size, which the compiler makes a few instructions.
inline void copyText(char *to, const char *from, size_t size)
{
    const auto copyEnds = [&](auto word) {
        decltype(word) last;
        std::memcpy(&word, from, sizeof word);
        std::memcpy(&last, from + size - sizeof last, sizeof last);
        std::memcpy(to, &word, sizeof word);
        std::memcpy(to + size - sizeof last, &last, sizeof last);
    };
    if (size > 32) {
        std::memcpy(to, from, size);
    } else if (size > 16) {
        struct Half
        {
            std::uint64_t low;
            std::uint64_t high;
        };
        copyEnds(Half{});
    } else if (size >= 8) {
        copyEnds(std::uint64_t{});
    } else if (size >= 4) {
        copyEnds(std::uint32_t{});
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

using Field = EntryStore::Field;

std::array<QByteArray, EntryStore::fieldCount> utf8Of(const HistoryEntry &entry)
{
    return {entry.date.toUtf8(),     entry.username.toUtf8(), entry.displayName.toUtf8(),
            entry.title.toUtf8(),    entry.url.toUtf8(),      entry.uploadDate.toUtf8(),
            entry.videoId.toUtf8(),  entry.filename.toUtf8(), entry.platform.toUtf8(),
            entry.projectTag.toUtf8(), entry.sha256.toUtf8()};
}

std::array<QByteArrayView, EntryStore::fieldCount> viewsOf(const std::array<QByteArray, EntryStore::fieldCount> &texts)
{
    std::array<QByteArrayView, EntryStore::fieldCount> views;
    std::copy(texts.begin(), texts.end(), views.begin());
    return views;
}

constexpr qsizetype kDigestBytes = 32;

// The bytes a digest's 64 lowercase hex digits spell, into `into`; false for any other text (an
// uppercase digest is kept as it reads, so that it is given back as it was written).
// Nearly every row of a log has one: sixteen digits at a time, a million rows' took a tenth of
// their read one digit at a time.
bool packDigest(QByteArrayView text, std::array<char, kDigestBytes> &into)
{
    if (text.size() != 2 * kDigestBytes)
        return false;
#if defined(__SSE2__)
    // A byte of 0x80 and over compares as negative: no digit nor letter.
    const auto valuesOf = [](const char *at, __m128i &values) {
        const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(digits, _mm_set1_epi8('9' + 1)));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(digits, _mm_set1_epi8('f' + 1)));
        // 'a' stands 39 past the value '0' + 10 would give it.
        values = _mm_sub_epi8(_mm_sub_epi8(digits, _mm_set1_epi8('0')), _mm_and_si128(letter, _mm_set1_epi8(39)));
        return _mm_movemask_epi8(_mm_or_si128(digit, letter)) == 0xFFFF;
    };
    // Each pair of digits is a 16-bit lane, its first digit in the low byte: the high nibble.
    const auto pairsOf = [](__m128i values) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(values, 8));
    };
    for (qsizetype at = 0; at < 2 * kDigestBytes; at += 32) {
        __m128i first;
        __m128i second;
        if (!valuesOf(text.data() + at, first) || !valuesOf(text.data() + at + 16, second))
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(into.data() + at / 2), _mm_packus_epi16(pairsOf(first), pairsOf(second)));
    }
    return true;
#else
    // The value of each lowercase hex digit, and 0xFF for every other byte.
    static constexpr std::array<quint8, 256> kHexValues = [] {
        std::array<quint8, 256> values{};
        values.fill(0xFF);
        for (int c = '0'; c <= '9'; ++c)
            values[size_t(c)] = quint8(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            values[size_t(c)] = quint8(c - 'a' + 10);
        return values;
    }();
    const auto *digits = reinterpret_cast<const quint8 *>(text.data());
    quint8 invalid = 0;
    for (qsizetype i = 0; i < kDigestBytes; ++i) {
        const quint8 high = kHexValues[digits[2 * i]];
        const quint8 low = kHexValues[digits[2 * i + 1]];
        invalid |= (high | low) & 0xF0;
        into[size_t(i)] = char(high << 4 | (low & 0x0F));
    }
    return invalid == 0;
#endif
}

QString unpackedDigest(QByteArrayView packed)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(2 * packed.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : packed) {
        *out++ = digits[quint8(byte) >> 4];
        *out++ = digits[quint8(byte) & 0x0F];
    }
    return text;
}

} // namespace

EntryStore::Text::Text(const Text &other)
    : heap(other.slab ? QByteArray(other.slabData, other.slabSize) : other.heap)
{
}

EntryStore::Text::~Text()
{
    if (slab)
        TextSlabs::drop(slabData, slabSize);
}

void EntryStore::Text::moveToHeap()
{
    heap = QByteArray(slabData, slabSize);
    TextSlabs::drop(slabData, slabSize);
    slab.reset();
    slabData = nullptr;
    slabSize = 0;
}

char *EntryStore::Text::grow(qsizetype bytes, qsizetype rows, TextSlabs *slabs)
{
    if (slab) {
        if (slabs && slabs->extend(slabData + slabSize, bytes)) {
            slabSize += bytes;
            return slabData + slabSize - bytes;
        }
        moveToHeap();
    } else if (slabs && heap.capacity() == 0) {
        TextSlabs::Piece piece = slabs->carve(bytes);
        if (piece.data) {
            slab = std::move(piece.keep);
            slabData = piece.data;
            slabSize = bytes;
            return slabData;
        }
    }
    const qsizetype at = heap.size();
    if (heap.capacity() - at < bytes) {
        // Grown in place where the heap allows. Once a block holds rows enough to tell, it takes
        // the room a full block of rows like them needs in one step: each step copies its text.
        constexpr qsizetype rowsToTell = 64;
        qsizetype room = std::max(at + bytes, heap.capacity() * 2);
        if (rows >= rowsToTell && rows < kBlockRows)
            room = std::max(room, (at + bytes) / (rows + 1) * kBlockRows * 9 / 8);
        heap.reserve(room);
    }
    heap.resize(at + bytes);
    return heap.data() + at;
}

void EntryStore::Text::append(QByteArrayView bytes)
{
    if (slab)
        moveToHeap();
    heap.append(bytes);
}

void EntryStore::Text::truncate(qsizetype size)
{
    if (!slab) {
        heap.truncate(size);
        return;
    }
    if (size < slabSize) {
        TextSlabs::drop(slabData + size, slabSize - size);
        slabSize = size;
    }
}

void EntryStore::Text::squeeze()
{
    if (!slab)
        heap.squeeze();
}

EntryStore::EntryStore(const QList<HistoryEntry> &entries)
{
    reserveRows(entries.size());
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        prepend(*entry);
}

QString EntryStore::decoded(QByteArrayView utf8)
{
    // As the log's reader decodes a field: a byte order mark at its start is kept.
    return CSVLogger::detail::decodeField(utf8);
}

const EntryStore::Row &EntryStore::rowAt(qsizetype p) const
{
    Q_ASSERT(p >= 0 && p < m_size);
    const Place place = placeOf(p);
    return m_blocks[place.block]->rows[place.row];
}

QByteArrayView EntryStore::physicalUtf8(qsizetype p, Field field) const
{
    const Place place = placeOf(p);
    const Block &block = *m_blocks[place.block];
    return textOf(block, block.rows[place.row], field);
}

QString EntryStore::text(qsizetype i, Field field) const
{
    return rowTexts(i).text(field);
}

EntryStore::RowTexts EntryStore::rowTexts(qsizetype i) const
{
    const Place place = placeOf(physical(i));
    const Block &block = *m_blocks[place.block];
    return RowTexts(block, block.rows[place.row]);
}

QByteArrayView EntryStore::textOf(const Block &block, const Row &row, Field field)
{
    Q_ASSERT(field != Field::Sha256);
    return storedOf(block, row, field);
}

QString EntryStore::decodedTextOf(const Block &block, const Row &row, Field field)
{
    const QByteArrayView stored = storedOf(block, row, field);
    if (field == Field::Sha256 && row.packedDigest)
        return unpackedDigest(stored);
    return decoded(stored);
}

EntryStore::Stored EntryStore::storedOf(const Block &block, const Row &row)
{
    Stored stored;
    stored.packedDigest = row.packedDigest;
    quint32 begin = 0;
    for (int f = 0; f < fieldCount; ++f) {
        const quint32 end = endOf(block, row, f);
        stored.texts[size_t(f)] = QByteArrayView(block.text.constData() + row.start + begin, qsizetype(end - begin));
        begin = end;
    }
    return stored;
}

QByteArrayView EntryStore::storedOf(const Block &block, const Row &row, Field field)
{
    const int f = int(field);
    if (!isWide(row)) {
        return QByteArrayView(block.text.constData() + row.start + narrowBegin(row, f),
                              qsizetype(row.lengths[size_t(f)]));
    }
    const quint32 begin = f == 0 ? 0 : endOf(block, row, f - 1);
    return QByteArrayView(block.text.constData() + row.start + begin, qsizetype(endOf(block, row, f) - begin));
}

const HistoryEntry EntryStore::at(qsizetype i) const
{
    const Place place = placeOf(physical(i));
    const Block &block = *m_blocks[place.block];
    const Row &row = block.rows[place.row];
    const auto text = [&](Field field) { return decodedTextOf(block, row, field); };
    return HistoryEntry{
        .id = row.id,
        .date = text(Field::Date),
        .username = text(Field::Username),
        .displayName = text(Field::DisplayName),
        .title = text(Field::Title),
        .url = text(Field::Url),
        .uploadDate = text(Field::UploadDate),
        .videoId = text(Field::VideoId),
        .filename = text(Field::Filename),
        .platform = text(Field::Platform),
        .projectTag = text(Field::ProjectTag),
        .sha256 = text(Field::Sha256),
    };
}

QUuid EntryStore::id(qsizetype i) const
{
    return rowAt(physical(i)).id;
}

EntryStore::Block &EntryStore::writableBlock(qsizetype b)
{
    std::shared_ptr<Block> &block = m_blocks[size_t(b)];
    if (block.use_count() > 1)
        block = std::make_shared<Block>(*block);
    return *block;
}

EntryStore::Block &EntryStore::blockForAppend(qsizetype length, TextSlabs *slabs)
{
    const auto ended = [&] {
        const std::shared_ptr<Block> &last = m_blocks.back();
        if (qsizetype(last->rows.size()) == kBlockRows)
            return true;
        // A block whose piece cannot grow ends there rather than leave its slab's rest unused.
        const Text &text = last->text;
        return slabs && text.slab && last.use_count() == 1 && !last->rows.empty()
            && !slabs->canExtend(text.slabData + text.slabSize, length);
    };
    if (m_blocks.empty() || ended()) {
        // A block that grows no more gives back the room it kept for growing.
        if (!m_blocks.empty())
            squeezeBlock(m_blocks.back());
        auto block = std::make_shared<Block>();
        block->rows.reserve(size_t(kBlockRows));
        startBlock(std::move(block));
    }
    return writableBlock(qsizetype(m_blocks.size()) - 1);
}

void EntryStore::startBlock(std::shared_ptr<Block> block)
{
    const bool shortBefore = !m_blocks.empty() && qsizetype(m_blocks.back()->rows.size()) != kBlockRows;
    m_firsts.push_back(m_size);
    m_blocks.push_back(std::move(block));
    if (m_regular && shortBefore)
        reindex();
}

void EntryStore::squeezeBlock(const std::shared_ptr<Block> &block)
{
    if (block.use_count() != 1)
        return;
    block->text.squeeze();
    std::vector<Row> &rows = block->rows;
    if (rows.capacity() == rows.size())
        return;
    // The rows' lasting room is fresh memory, written through at once: asked of the system in one
    // call instead of a fault per page. A large log's read ends every block here: at a million
    // rows these were 5,700 of its 21,000 faults.
    std::vector<Row> fitted;
    fitted.reserve(rows.size());
    ResidentMemory::populate(fitted.data(), qsizetype(rows.size() * sizeof(Row)));
    fitted.assign(rows.cbegin(), rows.cend());
    rows.swap(fitted);
}

void EntryStore::reindex()
{
    m_firsts.resize(m_blocks.size());
    m_regular = true;
    qsizetype first = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        m_firsts[b] = first;
        const qsizetype rows = qsizetype(m_blocks[b]->rows.size());
        if (b + 1 < m_blocks.size() && rows != kBlockRows)
            m_regular = false;
        first += rows;
    }
    Q_ASSERT(first == m_size);
    m_coarse.clear();
    if (m_regular)
        return;
    m_coarse.reserve(size_t((m_size >> kCoarseShift) + 1));
    size_t b = 0;
    for (qsizetype p = 0; p < m_size; p += qsizetype(1) << kCoarseShift) {
        while (b + 1 < m_firsts.size() && m_firsts[b + 1] <= p)
            ++b;
        m_coarse.push_back(quint32(b));
    }
}

void EntryStore::setEnds(Block &block, Row &row, const Ends &ends)
{
    std::array<quint8, fieldCount> lengths{};
    bool narrow = true;
    for (int f = 0; f < fieldCount && narrow; ++f) {
        const quint32 length = ends[size_t(f)] - (f == 0 ? 0 : ends[size_t(f) - 1]);
        narrow = length < kWide;
        lengths[size_t(f)] = quint8(length);
    }
    if (narrow) {
        row.lengths = lengths;
        return;
    }
    if (!isWide(row)) {
        setWideSlot(row, block.wideEnds.size());
        block.wideEnds.push_back(ends);
    } else {
        block.wideEnds[wideSlotOf(row)] = ends;
    }
}

void EntryStore::addRow(Block &block, const QUuid &id, const Stored &stored, TextSlabs *slabs)
{
    const std::array<QByteArrayView, fieldCount> &texts = stored.texts;
    Row row;
    row.packedDigest = stored.packedDigest;
    qsizetype length = 0;
    bool narrow = true;
    for (int f = 0; f < fieldCount; ++f) {
        const qsizetype size = texts[size_t(f)].size();
        length += size;
        narrow = narrow && size < kWide;
        row.lengths[size_t(f)] = quint8(size);
    }
    char *out = block.text.grow(length, qsizetype(block.rows.size()), slabs);
    row.id = id;
    row.start = quint32(out - block.text.constData());
    quint32 end = 0;
    for (int f = 0; f < fieldCount; ++f) {
        const QByteArrayView field = texts[size_t(f)];
        copyText(out + end, field.data(), size_t(field.size()));
        end += quint32(field.size());
    }
    // Nearly every row's lengths are its own, as they were just set: only a row with a longer
    // text keeps its ends in the block.
    if (!narrow) {
        Ends ends;
        quint32 at = 0;
        for (int f = 0; f < fieldCount; ++f)
            ends[size_t(f)] = at += quint32(texts[size_t(f)].size());
        row.lengths = {};
        setEnds(block, row, ends);
    }
    // A block taken from elsewhere kept no room for rows: it grows up to a block's rows at most.
    if (block.rows.size() == block.rows.capacity())
        block.rows.reserve(std::min(std::max<size_t>(16, block.rows.size() * 2), size_t(kBlockRows)));
    block.rows.push_back(row);
}

void EntryStore::prepend(const HistoryEntry &entry)
{
    const auto texts = utf8Of(entry);
    appendUtf8(entry.id, viewsOf(texts));
}

void EntryStore::appendUtf8(const QUuid &id, const std::array<QByteArrayView, fieldCount> &texts, TextSlabs *slabs)
{
    Stored stored{texts, false};
    std::array<char, kDigestBytes> digest;
    if (packDigest(texts[size_t(Field::Sha256)], digest)) {
        stored.texts[size_t(Field::Sha256)] = QByteArrayView(digest.data(), kDigestBytes);
        stored.packedDigest = true;
    }
    appendStored(id, stored, slabs);
}

void EntryStore::appendStored(const QUuid &id, const Stored &stored, TextSlabs *slabs)
{
    qsizetype length = 0;
    for (const QByteArrayView text : stored.texts)
        length += text.size();
    Block &block = blockForAppend(length, slabs);
    if (!m_regular && (m_size & ((qsizetype(1) << kCoarseShift) - 1)) == 0)
        m_coarse.push_back(quint32(m_blocks.size() - 1));
    addRow(block, id, stored, slabs);
    ++m_size;
}

void EntryStore::appendRowOf(const EntryStore &other, qsizetype p)
{
    const Place place = other.placeOf(p);
    const Block &block = *other.m_blocks[place.block];
    const Row &row = block.rows[place.row];
    Stored stored = storedOf(block, row);
    if (&other == this) {
        // The views point into a block that the append may grow.
        std::array<QByteArray, fieldCount> copies;
        for (int f = 0; f < fieldCount; ++f)
            copies[size_t(f)] = stored.texts[size_t(f)].toByteArray();
        appendStored(row.id, {viewsOf(copies), stored.packedDigest}, nullptr);
    } else {
        appendStored(row.id, stored, nullptr);
    }
}

void EntryStore::prependAll(const EntryStore &newer)
{
    reserveRows(m_size + newer.size());
    for (qsizetype p = 0; p < newer.size(); ++p)
        appendRowOf(newer, p);
}

void EntryStore::prependTaking(EntryStore &&newer)
{
    if (newer.isEmpty())
        return;
    if (isEmpty()) {
        *this = std::move(newer);
        return;
    }
    // The newest block now stands before others and grows no more.
    squeezeBlock(m_blocks.back());
    m_blocks.insert(m_blocks.end(), std::make_move_iterator(newer.m_blocks.begin()),
                    std::make_move_iterator(newer.m_blocks.end()));
    const bool wasRegular = m_regular && qsizetype(m_blocks[m_firsts.size() - 1]->rows.size()) == kBlockRows
        && newer.m_regular;
    m_size += newer.m_size;
    newer.clear();
    if (wasRegular) {
        for (size_t b = m_firsts.size(); b < m_blocks.size(); ++b)
            m_firsts.push_back(m_firsts.back() + qsizetype(m_blocks[b - 1]->rows.size()));
        return;
    }
    if (m_regular) {
        reindex();
        return;
    }
    // Only the index of the rows taken is new.
    size_t b = m_firsts.size() - 1;
    for (size_t n = m_firsts.size(); n < m_blocks.size(); ++n)
        m_firsts.push_back(m_firsts.back() + qsizetype(m_blocks[n - 1]->rows.size()));
    for (qsizetype p = qsizetype(m_coarse.size()) << kCoarseShift; p < m_size; p += qsizetype(1) << kCoarseShift) {
        while (b + 1 < m_firsts.size() && m_firsts[b + 1] <= p)
            ++b;
        m_coarse.push_back(quint32(b));
    }
}

void EntryStore::setId(qsizetype i, const QUuid &id)
{
    const Place place = placeOf(physical(i));
    writableBlock(qsizetype(place.block)).rows[place.row].id = id;
}

void EntryStore::setProjectTag(qsizetype i, const QString &label)
{
    const Place place = placeOf(physical(i));
    // As stored: the row keeps its digest packed, or not, as it was.
    const Block &current = *m_blocks[place.block];
    const Stored stored = storedOf(current, current.rows[place.row]);
    std::array<QByteArray, fieldCount> texts;
    for (int f = 0; f < fieldCount; ++f)
        texts[size_t(f)] = stored.texts[size_t(f)].toByteArray();
    texts[size_t(Field::ProjectTag)] = label.toUtf8();
    // The row's texts are written again at the block's end: the old ones are left unused there,
    // which a few label edits can afford and a rewrite of the block could not.
    Block &block = writableBlock(qsizetype(place.block));
    Row &row = block.rows[place.row];
    row.start = quint32(block.text.size());
    Ends ends;
    quint32 end = 0;
    for (int f = 0; f < fieldCount; ++f) {
        block.text.append(texts[size_t(f)]);
        end += quint32(texts[size_t(f)].size());
        ends[size_t(f)] = end;
    }
    setEnds(block, row, ends);
}

QList<HistoryEntry> EntryStore::toList() const
{
    QList<HistoryEntry> list;
    list.reserve(m_size);
    for (qsizetype i = 0; i < m_size; ++i)
        list.append(at(i));
    return list;
}

bool EntryStore::textsInRowOrder(const Block &block)
{
    quint32 end = 0;
    for (const Row &row : block.rows) {
        if (row.start < end)
            return false;
        end = row.start + lengthOf(block, row);
    }
    return true;
}

void EntryStore::removePhysical(const std::vector<bool> &flags)
{
    Q_ASSERT(qsizetype(flags.size()) == m_size);
    if (std::find(flags.begin(), flags.end(), true) == flags.end())
        return;
    std::vector<std::shared_ptr<Block>> kept;
    kept.reserve(m_blocks.size());
    qsizetype size = 0;
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        std::shared_ptr<Block> &block = m_blocks[b];
        const size_t first = size_t(m_firsts[b]);
        const size_t rows = block->rows.size();
        const auto flag = [&](size_t r) { return bool(flags[first + r]); };
        size_t keeps = 0;
        qsizetype droppedBytes = 0;
        for (size_t r = 0; r < rows; ++r) {
            if (flag(r))
                droppedBytes += lengthOf(*block, block->rows[r]);
            else
                ++keeps;
        }
        if (keeps == 0) {
            block.reset();
            continue;
        }
        size += qsizetype(keeps);
        if (keeps == rows) {
            kept.push_back(std::move(block));
            continue;
        }
        if (block.use_count() == 1 && droppedBytes <= block->text.size() / kUnusedShare) {
            // A load drops a few rows of a block: their texts stay where they were, unused, as a
            // changed label's do, and only the rows move down. Moving the texts after them moved
            // most of every block, on the one thread that ends the load.
            Block &held = *block;
            size_t k = 0;
            for (size_t r = 0; r < rows; ++r) {
                if (!flag(r))
                    held.rows[k++] = held.rows[r];
            }
            held.rows.resize(k);
        } else if (block.use_count() == 1 && textsInRowOrder(*block)) {
            // Moved down in place, so that the rows are never held twice: each kept row's texts
            // go where the last kept row's end, never past where they were. Kept rows whose texts
            // follow each other move in one piece, and the ones before the first dropped row stay:
            // a load drops a few rows of a block, and moved the rest of it one row at a time.
            Block &held = *block;
            std::vector<Ends> wide;
            quint32 writeAt = 0;
            quint32 runFrom = 0; // texts of kept rows not moved yet: [runFrom, runTo) goes to runAt
            quint32 runTo = 0;
            quint32 runAt = 0;
            const auto moveRun = [&] {
                if (runTo > runFrom && runAt != runFrom)
                    std::memmove(held.text.data() + runAt, held.text.constData() + runFrom, runTo - runFrom);
            };
            size_t k = 0;
            for (size_t r = 0; r < rows; ++r) {
                if (flag(r))
                    continue;
                Row row = held.rows[r];
                const quint32 length = lengthOf(held, row);
                if (isWide(row)) {
                    wide.push_back(held.wideEnds[wideSlotOf(row)]);
                    setWideSlot(row, wide.size() - 1);
                }
                if (row.start != runTo) {
                    moveRun();
                    runFrom = row.start;
                    runAt = writeAt;
                }
                runTo = row.start + length;
                row.start = writeAt;
                writeAt += length;
                held.rows[k++] = row;
            }
            moveRun();
            held.rows.resize(k);
            held.wideEnds = std::move(wide);
            held.text.truncate(writeAt);
            held.text.squeeze();
            // The rows' room is given back when much of it went: it is copied to be.
            if (k < rows - rows / 4)
                held.rows.shrink_to_fit();
        } else {
            // Shared with a copy, or a label rewritten at its end: the kept rows are copied.
            auto copy = std::make_shared<Block>();
            copy->rows.reserve(keeps);
            for (size_t r = 0; r < rows; ++r) {
                if (flag(r))
                    continue;
                const Row &row = block->rows[r];
                addRow(*copy, row.id, storedOf(*block, row));
            }
            copy->text.squeeze();
            block = std::move(copy);
        }
        kept.push_back(std::move(block));
    }
    m_blocks = std::move(kept);
    m_size = size;
    reindex();
}

void EntryStore::reserveRows(qsizetype rows)
{
    m_blocks.reserve(size_t((rows + kBlockRows - 1) / kBlockRows));
    m_firsts.reserve(m_blocks.capacity());
}

void EntryStore::squeeze()
{
    if (!m_blocks.empty())
        squeezeBlock(m_blocks.back());
}

void EntryStore::removeNewest(qsizetype count)
{
    count = std::min(count, m_size);
    if (count == 0)
        return;
    m_size -= count;
    size_t blocks = m_blocks.size();
    while (blocks > 0 && m_firsts[blocks - 1] >= m_size)
        --blocks;
    m_blocks.resize(blocks);
    m_firsts.resize(blocks);
    if (blocks > 0) {
        const qsizetype inLast = m_size - m_firsts.back();
        // The texts of the rows dropped stay behind in the block until it is copied or read again.
        if (qsizetype(m_blocks.back()->rows.size()) != inLast)
            writableBlock(qsizetype(blocks) - 1).rows.resize(size_t(inLast));
    }
    if (!m_regular)
        reindex();
}
