#include "core/media/LoggedIndex.h"

#include "core/records/CSVLogScan.h"
#include "core/records/CSVLogger.h"
#include "core/records/LogColumns.h"
#include "core/records/LogFieldSplitter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using CSVLogger::LogFieldSplitter;

using Commas = QVarLengthArray<qsizetype, CSVLogger::columnCount + 2>;

// Adds to `found` the commas of a chunk of a line that starts at `at` and separate fields: those
// after an even number of quotes, counting the quotes before the chunk (`quoted`: an odd number
// of them, updated for the next chunk). Bit k of `commas` and `quotes`: byte k is one.
template <typename Bits>
void takeSeparatingCommas(Bits commas, Bits quotes, qsizetype at, bool &quoted, Commas &found)
{
    if (quotes != 0 || quoted) {
        // Bit k: an odd number of quotes at or before byte k.
        Bits inside = quotes;
        for (unsigned shift = 1; shift < sizeof(Bits) * 8; shift *= 2)
            inside ^= Bits(inside << shift);
        if (quoted)
            inside = Bits(~inside);
        commas &= Bits(~inside);
        quoted = (inside >> (sizeof(Bits) * 8 - 1)) & 1;
    }
    for (; commas != 0; commas &= Bits(commas - 1))
        found.append(at + __builtin_ctz(commas));
}

#if defined(__x86_64__)
// The separating commas of the line's bytes p[0, n) thirty-two at a time, for processors that
// can; the first byte it left for the caller.
__attribute__((target("avx2"))) qsizetype separatingCommasWide(const char *p, qsizetype n, bool &quoted, Commas &found)
{
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i quote = _mm256_set1_epi8('"');
    qsizetype i = 0;
    for (; n - i >= 32; i += 32) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + i));
        takeSeparatingCommas(quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, comma))),
                             quint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, quote))), i, quoted, found);
    }
    return i;
}
#endif

// Where the fields of one line begin and end, found without splitting it: a comma separates
// fields when an even number of quotes stands before it in the line, since every quote either
// toggles the quoted state or, doubled inside quotes, is kept as a pair that toggles it twice. A
// scan wants three columns of ten: only those are unquoted, and most of them are plain runs of the
// line that need no copy at all.
class FieldBounds
{
public:
    void find(QByteArrayView line)
    {
        m_line = line;
        m_commas.clear();
        const char *const p = line.data();
        const qsizetype n = line.size();
        qsizetype i = 0;
        bool quoted = false; // after an odd number of quotes
#if defined(__x86_64__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide)
            i = separatingCommasWide(p, n, quoted, m_commas);
#endif
#if defined(__SSE2__)
        const __m128i comma = _mm_set1_epi8(',');
        const __m128i quote = _mm_set1_epi8('"');
        for (; n - i >= 16; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            takeSeparatingCommas(quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, comma))),
                                 quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote))), i, quoted, m_commas);
        }
#endif
        for (; i < n; ++i) {
            if (p[i] == '"')
                quoted = !quoted;
            else if (p[i] == ',' && !quoted)
                m_commas.append(i);
        }
    }

    qsizetype count() const { return m_commas.size() + 1; }

    // The bytes of field `index` (< count()) as they stand in the line, quotes and all.
    QByteArrayView raw(qsizetype index) const
    {
        const qsizetype begin = index == 0 ? 0 : m_commas.at(index - 1) + 1;
        const qsizetype end = index == m_commas.size() ? m_line.size() : m_commas.at(index);
        return m_line.sliced(begin, end - begin);
    }

private:
    QByteArrayView m_line;
    Commas m_commas;
};

// Room for the values of one line.
struct LineScratch
{
    FieldBounds bounds;
    // One per value a line may offer (a column and the same column from the end, of three
    // columns), for the rare field whose quotes cannot simply be cut off: its views must outlive
    // the splitting of the others.
    std::array<LogFieldSplitter, 6> splitters;
    LoggedIndex::Fields fields;
};

// A field's value as the log's reader gives it: the quotes that toggle the quoted state dropped
// and a doubled quote inside quotes kept as one, then trimmed of blanks and of quotes.
QByteArrayView valueOf(QByteArrayView raw, LogFieldSplitter &splitter)
{
    const auto holdsQuote = [](QByteArrayView bytes) { return std::memchr(bytes.data(), '"', size_t(bytes.size())); };
    if (holdsQuote(raw)) {
        // Quoted whole, and no quote within: the quotes go, the text between stands as it is.
        const bool plainlyQuoted = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"'
            && !holdsQuote(raw.sliced(1, raw.size() - 2));
        if (plainlyQuoted)
            raw = raw.sliced(1, raw.size() - 2);
        else
            raw = splitter.split(raw).first().bytes; // no comma outside quotes: one field
    }
    return CSVLogger::trimmedUtf8(raw, true);
}

// The values of a column and, in a row that `columns` takes for an older version's split row, of
// the same column counted from the row's end; trimmed of blanks and of the quotes that older
// versions put around values by hand, empty ones dropped.
void candidates(LineScratch &scratch, const LogColumns &columns, qsizetype column, qsizetype fromEnd, qsizetype slot,
                QVarLengthArray<QByteArrayView, 2> &found)
{
    found.clear();
    const qsizetype n = scratch.bounds.count();
    auto take = [&](qsizetype index, LogFieldSplitter &splitter) {
        if (index < 0 || index >= n)
            return;
        const QByteArrayView value = valueOf(scratch.bounds.raw(index), splitter);
        if (!value.isEmpty() && !found.contains(value))
            found.append(value);
    };
    take(column, scratch.splitters[size_t(2 * slot)]);
    if (columns.repairsSplitRow(n))
        take(n - fromEnd, scratch.splitters[size_t(2 * slot + 1)]);
}

// One data line, trimmed of white space and line breaks as text would be.
void handLine(QByteArrayView line, const LogColumns &columns, LineScratch &scratch,
              const std::function<void(const LoggedIndex::Fields &)> &use)
{
    line = CSVLogger::trimmedUtf8(line);
    if (line.isEmpty())
        return;
    scratch.bounds.find(line);
    LoggedIndex::Fields &fields = scratch.fields;
    candidates(scratch, columns, CSVLogger::columnIndex(CSVLogger::Column::Filename), 3, 0, fields.filenames);
    // Without the apostrophe the log writer puts before a name a spreadsheet would take for a
    // formula: the writer's own rule says which.
    for (QByteArrayView &name : fields.filenames)
        name = CSVLogger::unguardFilenameUtf8(name);
    candidates(scratch, columns, CSVLogger::columnIndex(CSVLogger::Column::VideoId), 4, 1, fields.videoIds);
    candidates(scratch, columns, CSVLogger::columnIndex(CSVLogger::Column::Url), 6, 2, fields.urls);
    use(fields);
}

// Where, in runs of a log's lines, a row whose first video id is `id` may stand, found without
// reading the rows: a byte search instead of a split of every line. A row's value is its field
// with the quotes that toggle the quoted state dropped (a doubled quote inside quotes stands for
// one), trimmed. For an id without a quote, two bytes side by side in it are either side by side
// in the line too, or have only dropped quotes between them: so such a row holds the id's bytes,
// or a quote between two bytes that the id holds. Bytes that are not UTF-8 read as replacement
// characters, which the id does not hold either, and keep the characters around them as they are.
class IdSearch
{
public:
    explicit IdSearch(QByteArrayView id) : m_id(id)
    {
        const bool beyondAscii = std::any_of(id.begin(), id.end(), [](char c) { return uchar(c) >= 0x80; });
        for (int byte = 0; byte < 256; ++byte)
            m_inId[size_t(byte)] = id.contains(char(byte)) || (beyondAscii && byte >= 0x80);
    }

    // Whether the search finds every row of the id: not for an id that holds a quote (which a
    // field holds doubled), a line feed, or a replacement character.
    static bool findsEveryRowOf(QByteArrayView id)
    {
        return !id.isEmpty() && !id.contains('"') && !id.contains('\n') && !id.contains(QByteArrayView("\xEF\xBF\xBD"));
    }

    // Where in `lines` the first byte stands that may belong to a row of the id; lines.size() when
    // none may. Sixteen bytes at a time: where the id's first and last bytes both stand, and the
    // quotes that do not open or close a field (a comma or a line's end beside them, which the id
    // does not hold: most quotes) are looked at.
    qsizetype firstMaybe(QByteArrayView lines) const
    {
        const char *const p = lines.data();
        const qsizetype n = lines.size();
        const qsizetype last = m_id.size() - 1;
        qsizetype i = 0;
#if defined(__SSE2__)
        if (n > 0 && holdsIdAt(lines, 0))
            return 0; // a quote first in the lines splits nothing
        const __m128i first = _mm_set1_epi8(m_id.front());
        const __m128i final = _mm_set1_epi8(m_id.back());
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i comma = _mm_set1_epi8(m_inId[uchar(',')] ? '\n' : ',');
        const __m128i carriageReturn = _mm_set1_epi8(m_inId[uchar('\r')] ? '\n' : '\r');
        for (i = 1; i + std::max<qsizetype>(last, 1) + 16 <= n; i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            qsizetype maybe = n;
            for (unsigned both = unsigned(_mm_movemask_epi8(_mm_and_si128(
                     _mm_cmpeq_epi8(first, here),
                     _mm_cmpeq_epi8(final, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + last))))));
                 both != 0; both &= both - 1) {
                if (holdsIdAt(lines, i + __builtin_ctz(both))) {
                    maybe = i + __builtin_ctz(both);
                    break;
                }
            }
            if (const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(quote, here))); quotes != 0) {
                const unsigned ends = unsigned(_mm_movemask_epi8(
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(here, lineFeed), _mm_cmpeq_epi8(here, comma)),
                                 _mm_cmpeq_epi8(here, carriageReturn))));
                // Bit k: byte k-1 is one of those or a quote (the run's first quote is looked at),
                // or byte k+1 is one of those; the bytes beyond the sixteen count as neither.
                const unsigned beside = (ends | quotes) << 1 | ends >> 1;
                for (unsigned left = quotes & ~beside; left != 0; left &= left - 1) {
                    const qsizetype at = i + __builtin_ctz(left);
                    if (at >= maybe)
                        break;
                    if (splitsAt(lines, at)) {
                        maybe = at;
                        break;
                    }
                }
            }
            if (maybe < n)
                return maybe;
        }
#endif
        for (; i < n; ++i) {
            if (holdsIdAt(lines, i) || (p[i] == '"' && splitsAt(lines, i)))
                return i;
        }
        return n;
    }

private:
    bool holdsIdAt(QByteArrayView lines, qsizetype at) const
    {
        return at + m_id.size() <= lines.size() && lines[at] == m_id.front()
            && std::memcmp(lines.data() + at, m_id.data(), size_t(m_id.size())) == 0;
    }

    // Whether the quote at `at` stands between two bytes of the id, a run of quotes counting as one.
    bool splitsAt(QByteArrayView lines, qsizetype at) const
    {
        if (at == 0 || lines[at - 1] == '"' || !m_inId[uchar(lines[at - 1])])
            return false;
        qsizetype after = at + 1;
        while (after < lines.size() && lines[after] == '"')
            ++after;
        return after < lines.size() && m_inId[uchar(lines[after])];
    }

    QByteArrayView m_id;
    std::array<bool, 256> m_inId{};
};

// A row's own file name, video id and address: the first of each column's values.
LoggedIndex::Row rowOf(const LoggedIndex::Fields &fields)
{
    LoggedIndex::Row row;
    if (!fields.filenames.isEmpty())
        row.filename = QString::fromUtf8(fields.filenames.first());
    if (!fields.videoIds.isEmpty())
        row.videoId = QString::fromUtf8(fields.videoIds.first());
    if (!fields.urls.isEmpty())
        row.url = QString::fromUtf8(fields.urls.first());
    return row;
}

// Which ids rows of different pages and different files share, rows given in log order: an id's
// first row is one download, and a later row of another page and another file is a second. The
// first rows are kept by seeded hashes of 64 bits of their texts, the id's text only once it is
// shared: a million ids' texts with their first rows' addresses and names were half a gigabyte,
// held through a launch's scan of the log. One instance is given texts in one form.
class SharedIds
{
public:
    void add(const LoggedIndex::Row &row)
    {
        add(bytesOf(row.videoId), bytesOf(row.url), bytesOf(row.filename), [&row] { return row.videoId; });
    }
    void add(const LoggedIndex::Fields &fields)
    {
        if (fields.videoIds.isEmpty())
            return;
        const QByteArrayView id = fields.videoIds.first();
        add(id, firstOf(fields.urls), firstOf(fields.filenames), [id] { return QString::fromUtf8(id); });
    }
    const QSet<QString> &shared() const { return m_shared; }

private:
    static QByteArrayView bytesOf(const QString &text)
    {
        return {reinterpret_cast<const char *>(text.constData()), text.size() * qsizetype(sizeof(QChar))};
    }
    static QByteArrayView firstOf(const QVarLengthArray<QByteArrayView, 2> &values)
    {
        return values.isEmpty() ? QByteArrayView() : values.first();
    }
    template <typename IdText>
    void add(QByteArrayView id, QByteArrayView url, QByteArrayView filename, const IdText &idText)
    {
        if (id.isEmpty())
            return;
        const size_t key = qHash(id, m_seed);
        const auto first = m_first.constFind(key);
        if (first == m_first.constEnd())
            m_first.insert(key, {qHash(url, m_seed), qHash(filename, m_seed)});
        else if (first->first != qHash(url, m_seed) && first->second != qHash(filename, m_seed))
            m_shared.insert(idText());
    }

    size_t m_seed = QHashSeed::globalSeed();
    QHash<size_t, std::pair<size_t, size_t>> m_first; // id -> its first row's address and file
    QSet<QString> m_shared;
};

} // namespace

bool LoggedIndex::holdsVideoId(const QString &videoId) const
{
    if (videoIds.contains(videoId))
        return true;
    if (videoId.size() < 8 || videoId.size() > 10)
        return false;
    if (!m_sortedIds) {
        m_sortedIds = QStringList(videoIds.cbegin(), videoIds.cend());
        std::sort(m_sortedIds->begin(), m_sortedIds->end());
    }
    // Ids beginning with the prefix sit together right where the prefix would be sorted in.
    auto at = std::lower_bound(m_sortedIds->cbegin(), m_sortedIds->cend(), videoId);
    int beginning = 0;
    for (; at != m_sortedIds->cend() && at->startsWith(videoId) && beginning < 2; ++at)
        ++beginning;
    return beginning == 1;
}

bool LoggedIndex::forEachRow(const QString &logPath, const std::function<void(const Fields &)> &use)
{
    return forEachRowMaybeHolding(logPath, nullptr, use);
}

bool LoggedIndex::forEachRowMaybeHolding(const QString &logPath,
                                         const std::function<qsizetype(QByteArrayView lines)> *mayHold,
                                         const std::function<void(const Fields &)> &use)
{
    // In blocks, by the log readers' own rules for the header, the last line and bytes that are
    // not UTF-8 (read as replacement characters, as the history reads them: the rows around them
    // stay logged). A whole large log held at once, even mapped, would count in full against the
    // process's memory while the scan goes through it.
    LineScratch scratch;
    LogColumns columns;
    const auto take = [&](QByteArrayView line, qsizetype index) {
        if (index == 0)
            columns = LogColumns::ofHeaderLine(line);
        else
            handLine(line, columns, scratch, use);
    };
    using CSVLogger::detail::BadUtf8;
    if (mayHold)
        return CSVLogger::detail::forEachLineMaybeHolding(logPath, BadUtf8::Replace, *mayHold, take);
    return CSVLogger::detail::forEachLine(logPath, BadUtf8::Replace, take);
}

void LoggedIndex::forEachRow(QByteArrayView log, const std::function<void(const Fields &)> &use)
{
    LineScratch scratch;
    const LogColumns columns = LogColumns::ofLog(log);
    // Past the header, when there is one, and short of a last row cut short.
    const qsizetype counted = CSVLogger::countedLength(log);
    for (qsizetype start = CSVLogger::rowsStart(log); start < counted;) {
        qsizetype end = log.indexOf('\n', start);
        if (end < 0 || end > counted)
            end = counted;
        handLine(log.sliced(start, end - start), columns, scratch, use);
        start = end + 1;
    }
}

bool LoggedIndex::forEachRowAfter(const QFile &log, qint64 from, const std::function<void(const Fields &)> &use)
{
    // The header lies before `from`: its columns are the file's, as the whole read takes them.
    LineScratch scratch;
    const LogColumns columns = LogColumns::ofFile(log);
    QByteArray buffer;
    return CSVLogger::detail::forEachLineIn(log, from, -1, CSVLogger::detail::BadUtf8::Replace, buffer,
                                            [&](QByteArrayView line, qsizetype) { handLine(line, columns, scratch, use); });
}

void LoggedIndex::reserveFor(qint64 logBytes)
{
    // About the number of rows of a log this long, written by the application; the tables grow
    // past it when need be.
    const qsizetype expected = qsizetype(logBytes / 200 + 1);
    rows.reserve(expected);
    filenames.reserve(expected);
    videoIds.reserve(expected);
    urls.reserve(expected);
}

LoggedIndex LoggedIndex::read(const QString &logPath)
{
    LoggedIndex index;
    index.reserveFor(QFileInfo(logPath).size());
    forEachRow(logPath, [&](const Fields &fields) { index.add(fields); });
    return index;
}

LoggedIndex LoggedIndex::fromText(const QString &logText)
{
    return fromUtf8(logText.toUtf8());
}

LoggedIndex LoggedIndex::fromUtf8(QByteArrayView log)
{
    LoggedIndex index;
    index.reserveFor(log.size());
    forEachRow(log, [&](const Fields &fields) { index.add(fields); });
    return index;
}

void LoggedIndex::add(const Fields &fields)
{
    for (const QByteArrayView name : fields.filenames)
        filenames.insert(QString::fromUtf8(name).toLower());
    for (const QByteArrayView id : fields.videoIds)
        videoIds.insert(QString::fromUtf8(id));
    for (const QByteArrayView url : fields.urls)
        urls.insert(QString::fromUtf8(url));
    rows.append(rowOf(fields));
}

QSet<QString> LoggedIndex::sharedVideoIds() const
{
    SharedIds ids;
    for (const Row &row : rows)
        ids.add(row);
    return ids.shared();
}

QSet<QString> LoggedIndex::sharedVideoIdsIn(const QString &logPath)
{
    SharedIds ids;
    forEachRow(logPath, [&ids](const Fields &fields) { ids.add(fields); });
    return ids.shared();
}

bool LoggedIndex::sharesVideoId(const QString &logPath, const QString &videoId)
{
    if (videoId.isEmpty())
        return false;
    // The rows read are valid UTF-8, so an id's bytes match exactly when its text does.
    const QByteArray id = videoId.toUtf8();
    SharedIds ids;
    const auto take = [&](const Fields &fields) {
        if (!fields.videoIds.isEmpty() && fields.videoIds.first() == QByteArrayView(id))
            ids.add(fields);
    };
    // Only the rows that may be the id's are read: the log is searched for it instead.
    const IdSearch search(id);
    const std::function<qsizetype(QByteArrayView)> mayHold = [&search](QByteArrayView lines) {
        return search.firstMaybe(lines);
    };
    forEachRowMaybeHolding(logPath, IdSearch::findsEveryRowOf(id) ? &mayHold : nullptr, take);
    return ids.shared().contains(videoId);
}
