#include "core/records/EntryStore.h"

#include "core/records/CSVLogScan.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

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

} // namespace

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
    return m_blocks[size_t(p / kBlockRows)]->rows[size_t(p % kBlockRows)];
}

QByteArrayView EntryStore::physicalUtf8(qsizetype p, Field field) const
{
    const Block &block = *m_blocks[size_t(p / kBlockRows)];
    const Row &row = block.rows[size_t(p % kBlockRows)];
    const int f = int(field);
    const quint32 begin = f == 0 ? 0 : endOf(block, row, f - 1);
    return QByteArrayView(block.text.constData() + row.start + begin, qsizetype(endOf(block, row, f) - begin));
}

const HistoryEntry EntryStore::at(qsizetype i) const
{
    const qsizetype p = physical(i);
    const auto text = [this, p](Field field) { return decoded(physicalUtf8(p, field)); };
    return HistoryEntry{
        .id = rowAt(p).id,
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

EntryStore::Block &EntryStore::blockForAppend()
{
    if (m_blocks.empty() || qsizetype(m_blocks.back()->rows.size()) == kBlockRows) {
        // A full block grows no more: the room its text kept for growing is given back.
        if (!m_blocks.empty() && m_blocks.back().use_count() == 1)
            m_blocks.back()->text.squeeze();
        auto block = std::make_shared<Block>();
        block->rows.reserve(size_t(kBlockRows));
        m_blocks.push_back(std::move(block));
    }
    return writableBlock(qsizetype(m_blocks.size()) - 1);
}

void EntryStore::setEnds(Block &block, Row &row, const Ends &ends)
{
    if (ends.back() < kWide) {
        std::copy(ends.begin(), ends.end(), row.ends.begin());
        return;
    }
    if (!isWide(row)) {
        row.ends[0] = quint16(block.wideEnds.size());
        block.wideEnds.push_back(ends);
        row.ends.back() = kWide;
    } else {
        block.wideEnds[row.ends[0]] = ends;
    }
}

void EntryStore::addRow(Block &block, const QUuid &id, const std::array<QByteArrayView, fieldCount> &texts)
{
    Row row;
    row.id = id;
    row.start = quint32(block.text.size());
    Ends ends;
    quint32 end = 0;
    for (int f = 0; f < fieldCount; ++f) {
        block.text.append(texts[size_t(f)]);
        end += quint32(texts[size_t(f)].size());
        ends[size_t(f)] = end;
    }
    setEnds(block, row, ends);
    block.rows.push_back(row);
}

void EntryStore::prepend(const HistoryEntry &entry)
{
    const auto texts = utf8Of(entry);
    appendUtf8(entry.id, viewsOf(texts));
}

void EntryStore::appendUtf8(const QUuid &id, const std::array<QByteArrayView, fieldCount> &texts)
{
    addRow(blockForAppend(), id, texts);
    ++m_size;
}

void EntryStore::appendRowOf(const EntryStore &other, qsizetype p)
{
    std::array<QByteArrayView, fieldCount> texts;
    for (int f = 0; f < fieldCount; ++f)
        texts[size_t(f)] = other.physicalUtf8(p, Field(f));
    const QUuid id = other.rowAt(p).id;
    if (&other == this) {
        // The views point into a block that the append may grow.
        std::array<QByteArray, fieldCount> copies;
        for (int f = 0; f < fieldCount; ++f)
            copies[size_t(f)] = texts[size_t(f)].toByteArray();
        appendUtf8(id, viewsOf(copies));
    } else {
        appendUtf8(id, texts);
    }
}

void EntryStore::prependAll(const EntryStore &newer)
{
    reserveRows(m_size + newer.size());
    for (qsizetype p = 0; p < newer.size(); ++p)
        appendRowOf(newer, p);
}

void EntryStore::setId(qsizetype i, const QUuid &id)
{
    const qsizetype p = physical(i);
    writableBlock(p / kBlockRows).rows[size_t(p % kBlockRows)].id = id;
}

void EntryStore::setProjectTag(qsizetype i, const QString &label)
{
    const qsizetype p = physical(i);
    std::array<QByteArray, fieldCount> texts;
    for (int f = 0; f < fieldCount; ++f)
        texts[size_t(f)] = physicalUtf8(p, Field(f)).toByteArray();
    texts[size_t(Field::ProjectTag)] = label.toUtf8();
    // The row's texts are written again at the block's end: the old ones are left unused there,
    // which a few label edits can afford and a rewrite of the block could not.
    Block &block = writableBlock(p / kBlockRows);
    Row &row = block.rows[size_t(p % kBlockRows)];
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

bool EntryStore::textsInRowOrder() const
{
    for (const std::shared_ptr<Block> &block : m_blocks) {
        if (block.use_count() > 1)
            return false;
        quint32 end = 0;
        for (const Row &row : block->rows) {
            if (row.start < end)
                return false;
            end = row.start + lengthOf(*block, row);
        }
    }
    return true;
}

void EntryStore::removePhysical(const std::vector<bool> &flags)
{
    const auto first = std::find(flags.begin(), flags.end(), true);
    if (first == flags.end())
        return;
    if (!textsInRowOrder()) {
        EntryStore kept;
        kept.reserveRows(m_size);
        for (qsizetype p = 0; p < m_size; ++p) {
            if (!flags[size_t(p)])
                kept.appendRowOf(*this, p);
            // A block whose rows were all copied is let go at once: the copy never holds both.
            if ((p + 1) % kBlockRows == 0)
                m_blocks[size_t(p / kBlockRows)].reset();
        }
        *this = std::move(kept);
        return;
    }
    // Compacted in place, so that the rows are never held twice. Each kept row's texts move to
    // where the last kept row's end: never past where they were, since every text before them
    // either stays or was written there from further on, and every text that is written over has
    // been read already.
    qsizetype kept = first - flags.begin();
    quint32 writeAt = rowAt(kept).start;
    // What each block's text comes to, so that a block that must grow grows once.
    std::vector<qsizetype> textSizes(m_blocks.size(), 0);
    textSizes[size_t(kept / kBlockRows)] = writeAt;
    for (qsizetype p = kept, k = kept; p < m_size; ++p) {
        if (!flags[size_t(p)])
            textSizes[size_t(k++ / kBlockRows)] += lengthOf(*m_blocks[size_t(p / kBlockRows)], rowAt(p));
    }
    // The wide ends of the rows that the block being written holds: its own are read until it is
    // full, since its later rows may still move down within it.
    std::vector<Ends> targetWide = m_blocks[size_t(kept / kBlockRows)]->wideEnds;
    for (qsizetype p = kept; p < m_size; ++p) {
        if (flags[size_t(p)])
            continue;
        const Block &source = *m_blocks[size_t(p / kBlockRows)];
        Row row = source.rows[size_t(p % kBlockRows)];
        Block &target = *m_blocks[size_t(kept / kBlockRows)];
        if (kept % kBlockRows == 0)
            writeAt = 0;
        const quint32 length = lengthOf(source, row);
        if (isWide(row)) {
            targetWide.push_back(source.wideEnds[row.ends[0]]);
            row.ends[0] = quint16(targetWide.size() - 1);
        }
        // Only a block before the source's can be short of room: its own rows were all read.
        if (target.text.size() < qsizetype(writeAt + length)) {
            target.text.reserve(std::max(target.text.size(), textSizes[size_t(kept / kBlockRows)]));
            target.text.resize(qsizetype(writeAt + length));
        }
        std::memmove(target.text.data() + writeAt, source.text.constData() + row.start, length);
        row.start = writeAt;
        target.rows[size_t(kept % kBlockRows)] = row;
        writeAt += length;
        if (++kept % kBlockRows == 0) {
            target.text.truncate(writeAt);
            target.text.squeeze();
            target.wideEnds = std::exchange(targetWide, {});
        }
    }
    m_size = kept;
    const size_t blocks = size_t((m_size + kBlockRows - 1) / kBlockRows);
    m_blocks.resize(blocks);
    if (m_size % kBlockRows != 0) {
        Block &last = *m_blocks.back();
        last.rows.resize(size_t(m_size % kBlockRows));
        last.text.truncate(writeAt);
        last.text.squeeze();
        last.wideEnds = std::move(targetWide);
    }
}

void EntryStore::reserveRows(qsizetype rows)
{
    m_blocks.reserve(size_t((rows + kBlockRows - 1) / kBlockRows));
}

void EntryStore::squeeze()
{
    if (!m_blocks.empty() && m_blocks.back().use_count() == 1)
        m_blocks.back()->text.squeeze();
}

void EntryStore::removeNewest(qsizetype count)
{
    count = std::min(count, m_size);
    m_size -= count;
    const size_t blocks = size_t((m_size + kBlockRows - 1) / kBlockRows);
    m_blocks.resize(blocks);
    const qsizetype inLast = m_size - qsizetype(blocks - 1) * kBlockRows;
    if (blocks > 0 && qsizetype(m_blocks.back()->rows.size()) != inLast) {
        // The texts of the rows dropped stay behind in the block until it is copied or read again.
        writableBlock(qsizetype(blocks) - 1).rows.resize(size_t(inLast));
    }
}
