#include "core/records/LogFieldSplitter.h"

#include "core/base/ByteSearch.h"

#include <QChar>

#include <array>
#include <cstring>
#include <utility>

namespace CSVLogger {

namespace {

bool isAsciiSpace(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The code point that starts at `p` in valid UTF-8, and its length in bytes.
std::pair<char32_t, qsizetype> codePointAt(const uchar *p)
{
    if (p[0] < 0xE0)
        return {char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F), 2};
    if (p[0] < 0xF0)
        return {char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F), 3};
    return {char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                | (p[3] & 0x3F),
            4};
}

} // namespace

QByteArrayView detail::trimmedUtf8Ends(QByteArrayView text, bool quotesToo)
{
    const auto trims = [quotesToo](uchar c) { return isAsciiSpace(c) || (quotesToo && c == '"'); };
    const auto *begin = reinterpret_cast<const uchar *>(text.data());
    const auto *end = begin + text.size();
    while (begin < end) {
        if (*begin < 0x80) {
            if (!trims(*begin))
                break;
            ++begin;
            continue;
        }
        const auto [c, length] = codePointAt(begin);
        if (!QChar::isSpace(c))
            break;
        begin += length;
    }
    while (end > begin) {
        if (end[-1] < 0x80) {
            if (!trims(end[-1]))
                break;
            --end;
            continue;
        }
        const uchar *lead = end - 1;
        while ((*lead & 0xC0) == 0x80)
            --lead;
        if (!QChar::isSpace(codePointAt(lead).first))
            break;
        end = lead;
    }
    return {reinterpret_cast<const char *>(begin), end - begin};
}

qsizetype LogFieldSplitter::splitField(const char *p, qsizetype i, qsizetype n, Field &field)
{
    field.quoted = i < n && p[i] == '"';
    bool inQuotes = false;
    bool copied = false;
    qsizetype runStart = i;
    const auto addRun = [&](qsizetype to) {
        if (to == runStart)
            return;
        if (!copied && field.bytes.isEmpty()) {
            field.bytes = QByteArrayView(p + runStart, to - runStart);
            return;
        }
        if (!copied) {
            char *const at = m_scratch.data() + m_scratchUsed;
            std::memcpy(at, field.bytes.data(), size_t(field.bytes.size()));
            m_scratchUsed += field.bytes.size();
            field.bytes = QByteArrayView(at, field.bytes.size());
            copied = true;
        }
        std::memcpy(m_scratch.data() + m_scratchUsed, p + runStart, size_t(to - runStart));
        m_scratchUsed += to - runStart;
        field.bytes = QByteArrayView(field.bytes.data(), field.bytes.size() + (to - runStart));
    };
    while (i < n) {
        i = inQuotes ? ByteSearch::firstOf<'"'>(p, i, n) : ByteSearch::firstOf<',', '"'>(p, i, n);
        if (i == n || p[i] == ',')
            break;
        if (inQuotes && i + 1 < n && p[i + 1] == '"') {
            addRun(i + 1); // keeps one of the two quotes
            i += 2;
        } else {
            addRun(i);
            inQuotes = !inQuotes;
            ++i;
        }
        runStart = i;
    }
    addRun(i);
    return i;
}

const LogFieldSplitter::Fields &LogFieldSplitter::split(QByteArrayView line)
{
    m_fields.clear();
    // Room for the whole line, never reallocated while the line is split: the fields that point
    // into it stay valid, and a field's runs are copied in without a check of the room each.
    if (qsizetype(m_scratch.size()) < line.size())
        m_scratch.resize(size_t(line.size()));
    m_scratchUsed = 0;
    const char *const p = line.data();
    const qsizetype n = line.size();
    // A row's fields are gathered here and handed over in one step: added one by one, each took
    // a call of its own.
    std::array<Field, columnCount + 2> batch;
    size_t batched = 0;
    qsizetype i = 0;
    for (;;) {
        if (batched == batch.size()) {
            m_fields.append(batch.data(), qsizetype(batched));
            batched = 0;
        }
        // Written where it is kept: a field made beside and copied there was stored in two halves
        // and read back whole, which the processor cannot forward, and that stall took half of a
        // row's split.
        Field &field = batch[batched++];
        field = Field();
        // Nearly every field is a run without quotes, or one whole quoted run without a quote
        // inside: either is the bytes between its delimiters, as the full reading gives them.
        qsizetype end = -1;
        if (i < n && p[i] == '"') {
            const qsizetype close = ByteSearch::firstOf<'"'>(p, i + 1, n);
            if (close < n && (close + 1 == n || p[close + 1] == ',')) {
                field.quoted = true;
                if (close > i + 1)
                    field.bytes = QByteArrayView(p + i + 1, close - i - 1);
                end = close + 1;
            }
        } else {
            const qsizetype stop = ByteSearch::firstOf<',', '"'>(p, i, n);
            if (stop == n || p[stop] == ',') {
                if (stop > i)
                    field.bytes = QByteArrayView(p + i, stop - i);
                end = stop;
            }
        }
        if (end < 0)
            end = splitField(p, i, n, field);
        if (end == n)
            break;
        i = end + 1; // past the comma
    }
    m_fields.append(batch.data(), qsizetype(batched));
    return m_fields;
}

} // namespace CSVLogger
