#include "core/records/CSVLogScan.h"

#include "core/base/ResidentMemory.h"
#include "core/base/Utf8Text.h"
#include "core/base/WordHash.h"
#include "core/records/CSVLogIO.h"
#include "core/records/LogFieldSplitter.h"
#include "core/records/LogParts.h"

#include <QChar>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#include <tmmintrin.h>
#endif

namespace CSVLogger::detail {

namespace {

// A block the caches hold, its pages backed at once: each reader of a part took a fresh block, and
// one of 256 KiB cost a short read in a new process more in fresh pages than the reads it saved.
constexpr qsizetype kBlockSize = 64 * 1024;
constexpr qsizetype kCountBlockSize = 64 * 1024;
constexpr qsizetype kMaxSharedTexts = 65536;
// The texts of a hundred rows or so: one allocation where each row made its own, and little left
// unused at the end of a read. Below the allocator's threshold for mapping memory of its own
// (128 KiB), so that the blocks of one read are reused by the next instead of being mapped afresh
// and faulted in page by page each time.
constexpr qsizetype kTextBlockUnits = 30 * 1024;
constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Handles, display names, upload dates and labels repeat across a library; titles, addresses,
// ids, file names and checksums rarely do.
constexpr bool repeatsAcrossRows(qsizetype column)
{
    switch (static_cast<Column>(column)) {
    case Column::Username:
    case Column::DisplayName:
    case Column::UploadDate:
    case Column::ProjectTag:
        return true;
    default:
        return false;
    }
}

// Well-formed UTF-8 as Unicode defines it (no overlong forms, no surrogates, nothing past
// U+10FFFF): exactly what Qt's decoder takes without an error. One character at a time past the
// first byte that is not ASCII: for processors without byte shuffles.
bool isValidUtf8Bytewise(QByteArrayView text)
{
    const auto *p = reinterpret_cast<const uchar *>(text.data());
    const auto *const end = p + text.size();
    while (p < end) {
#if defined(__SSE2__)
        while (end - p >= 16
               && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))) == 0)
            p += 16;
#endif
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const uchar lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        const qsizetype length = Utf8Text::sequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

#if defined(__x86_64__)
// The state of isValidUtf8Shuffled: the bytes judged last, and every fault found.
struct Utf8Judgement
{
    __m128i previous = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();
};

// What a pair of a byte and the next one may get wrong, and the tables that find it: each byte
// is judged by look-ups of the high nibble of the byte before it, that byte's low nibble and its
// own high nibble (see isValidUtf8Shuffled).
namespace utf8pairs {
constexpr char tooShort = 1 << 0;   // a lead byte followed by ASCII or another lead byte
constexpr char tooLong = 1 << 1;    // ASCII followed by a continuation byte
constexpr char overlong3 = 1 << 2;  // E0 followed by 80-9F
constexpr char tooLarge = 1 << 3;   // F4 followed by 90-BF, or a lead byte above F4
constexpr char surrogate = 1 << 4;  // ED followed by A0-BF
constexpr char overlong2 = 1 << 5;  // C0 or C1
constexpr char tooLarge1000 = 1 << 6; // a lead byte above F4 followed by 80-8F
constexpr char overlong4 = 1 << 6;  // F0 followed by 80-8F
constexpr char twoConts = char(1 << 7); // two continuation bytes (right only after a lead)
constexpr char carry = tooShort | tooLong | twoConts;
alignas(16) constexpr char firstHigh[16] = {
    tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong, tooLong,
    twoConts, twoConts, twoConts, twoConts,
    tooShort | overlong2, tooShort, tooShort | overlong3 | surrogate,
    tooShort | tooLarge | tooLarge1000 | overlong4};
alignas(16) constexpr char firstLow[16] = {
    carry | overlong3 | overlong2 | overlong4, carry | overlong2, carry, carry,
    carry | tooLarge, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000, carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000 | surrogate, carry | tooLarge | tooLarge1000,
    carry | tooLarge | tooLarge1000};
alignas(16) constexpr char secondHigh[16] = {
    tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort, tooShort,
    tooLong | overlong2 | twoConts | overlong3 | tooLarge1000 | overlong4,
    tooLong | overlong2 | twoConts | overlong3 | tooLarge,
    tooLong | overlong2 | twoConts | surrogate | tooLarge,
    tooLong | overlong2 | twoConts | surrogate | tooLarge,
    tooShort, tooShort, tooShort, tooShort};

// One of the tables above, in a register.
inline __m128i load(const char (&table)[16])
{
    return _mm_load_si128(reinterpret_cast<const __m128i *>(table));
}
} // namespace utf8pairs

// Judges the next sixteen bytes, `input`, of a text (see isValidUtf8Shuffled).
__attribute__((target("ssse3"))) void judgeUtf8(Utf8Judgement &state, __m128i input)
{
    const __m128i firstHigh = utf8pairs::load(utf8pairs::firstHigh);
    const __m128i firstLow = utf8pairs::load(utf8pairs::firstLow);
    const __m128i secondHigh = utf8pairs::load(utf8pairs::secondHigh);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i prev1 = _mm_alignr_epi8(input, state.previous, 15);
    const __m128i special = _mm_and_si128(
        _mm_and_si128(_mm_shuffle_epi8(firstHigh, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble)),
                      _mm_shuffle_epi8(firstLow, _mm_and_si128(prev1, nibble))),
        _mm_shuffle_epi8(secondHigh, _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
    const __m128i prev2 = _mm_alignr_epi8(input, state.previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, state.previous, 13);
    // Only E0 and above stay at 80 or above less E0-80; only F0 and above less F0-80.
    const __m128i mustContinue = _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80))),
                                                            _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)))),
                                               _mm_set1_epi8(char(0x80)));
    state.error = _mm_or_si128(state.error, _mm_xor_si128(mustContinue, special));
    state.previous = input;
}

// isValidUtf8Bytewise sixteen bytes at a time, for text where characters beyond ASCII are common
// (names, titles): each byte is judged by table look-ups of the three bytes before it, so a
// sequence costs no branch of its own. A pair of a byte and the next one is wrong in a known
// set of ways, told apart by the high nibble of each and the low nibble of the first; a byte
// two or three places after a three- or four-byte lead must be a continuation.
__attribute__((target("ssse3"))) bool isValidUtf8Shuffled(QByteArrayView text)
{
    Utf8Judgement state;
    const char *p = text.data();
    const char *const end = p + text.size();
    for (; end - p >= 16; p += 16) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // ASCII after ASCII needs no look-up; ASCII after a sequence is judged, which finds one
        // cut short.
        if (_mm_movemask_epi8(_mm_or_si128(input, state.previous)) == 0)
            continue;
        judgeUtf8(state, input);
    }
    // The rest, then nothing: a sequence left unfinished at the end is followed by ASCII.
    std::array<char, 16> tail{};
    std::memcpy(tail.data(), p, size_t(end - p));
    judgeUtf8(state, _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail.data())));
    judgeUtf8(state, _mm_setzero_si128());
    return _mm_movemask_epi8(_mm_cmpeq_epi8(state.error, _mm_setzero_si128())) == 0xFFFF;
}

// isValidUtf8Shuffled thirty-two bytes at a time, where the processor can: the same tables in
// both halves of a register, the bytes before each half taken across the halves.
struct WideUtf8Judgement
{
    __m256i previous;
    __m256i error;
};

__attribute__((target("avx2"))) void judgeUtf8(WideUtf8Judgement &state, __m256i input)
{
    const __m256i firstHigh = _mm256_broadcastsi128_si256(utf8pairs::load(utf8pairs::firstHigh));
    const __m256i firstLow = _mm256_broadcastsi128_si256(utf8pairs::load(utf8pairs::firstLow));
    const __m256i secondHigh = _mm256_broadcastsi128_si256(utf8pairs::load(utf8pairs::secondHigh));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // The previous input's last half, then this input's first: what comes before each half.
    const __m256i before = _mm256_permute2x128_si256(state.previous, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                         _mm256_shuffle_epi8(firstLow, _mm256_and_si256(prev1, nibble))),
        _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble)));
    const __m256i prev2 = _mm256_alignr_epi8(input, before, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, before, 13);
    const __m256i mustContinue = _mm256_and_si256(
        _mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80))),
                        _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)))),
        _mm256_set1_epi8(char(0x80)));
    state.error = _mm256_or_si256(state.error, _mm256_xor_si256(mustContinue, special));
    state.previous = input;
}

__attribute__((target("avx2"))) bool isValidUtf8Wide(QByteArrayView text)
{
    WideUtf8Judgement state{_mm256_setzero_si256(), _mm256_setzero_si256()};
    const char *p = text.data();
    const char *const end = p + text.size();
    for (; end - p >= 32; p += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        if (_mm256_movemask_epi8(_mm256_or_si256(input, state.previous)) == 0)
            continue;
        judgeUtf8(state, input);
    }
    std::array<char, 32> tail{};
    std::memcpy(tail.data(), p, size_t(end - p));
    judgeUtf8(state, _mm256_loadu_si256(reinterpret_cast<const __m256i *>(tail.data())));
    judgeUtf8(state, _mm256_setzero_si256());
    return _mm256_testz_si256(state.error, state.error) != 0;
}
#endif

bool isValidUtf8(QByteArrayView text)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        return isValidUtf8Wide(text);
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles)
        return isValidUtf8Shuffled(text);
#endif
    return isValidUtf8Bytewise(text);
}

// Resizes `block`, whose room the reads then fill: its new pages backed at once, where filling
// them faulted once a page, which took a tenth of a short read in a new process.
void resizeResident(QByteArray &block, qsizetype size)
{
    const qsizetype had = block.capacity();
    block.resize(size);
    if (block.capacity() > had)
        ResidentMemory::populate(block.data(), block.size());
}

// Turns the raw bytes of one line (its line feed included when it has one) into the trimmed text
// that decoding the whole file would give for it.
class LineDecoder
{
public:
    explicit LineDecoder(BadUtf8 badUtf8) : badUtf8_(badUtf8) {}

    // False when the line is not valid UTF-8 and such a log is refused. `knownValid`: the line's
    // bytes were found valid already.
    bool decode(QByteArrayView raw, qsizetype index, QByteArrayView &line, bool knownValid)
    {
        // The decoder skips one byte order mark at the very start of the file, and only there.
        if (index == 0 && raw.startsWith(kByteOrderMark))
            raw = raw.sliced(kByteOrderMark.size());
        const QByteArrayView body = raw.endsWith('\n') ? raw.chopped(1) : raw;
        if (knownValid || isValidUtf8(body)) {
            line = trimmedUtf8(body);
            return true;
        }
        // A fresh decoder per line reads the bytes as the file's decoder did: no sequence runs
        // over a line feed, the line feed turns an unfinished sequence before it into
        // replacement characters, and one left unfinished at the end of the file is dropped.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString text = decoder.decode(raw);
        if (decoder.hasError() && badUtf8_ == BadUtf8::Refuse)
            return false;
        repaired_ = text.trimmed().toUtf8();
        line = repaired_;
        return true;
    }

private:
    BadUtf8 badUtf8_;
    QByteArray repaired_;
};

} // namespace

namespace {

// Where the last line feed of data[from, to) ends; 0 when there is none.
qsizetype wholeLinesEnd(const char *data, qsizetype from, qsizetype to)
{
    const void *last = memrchr(data + from, '\n', size_t(to - from));
    return last ? static_cast<const char *>(last) - data + 1 : 0;
}

// The scan of forEachLine and forEachLineIn. `read` fills a buffer from where the last call
// stopped and returns the bytes it gave, 0 at the end, or less than 0 on an error. With
// `startsFile` the first byte read is the file's first; else the bytes up to and including the
// first line feed belong to a line of someone else and are skipped. Lines that start `limit`
// bytes or more after the first byte read are not handed on (limit < 0: no limit). `columnsOf`
// gives the file's columns, which judge a last line without its line feed. With `mayHold`, the
// lines it rules out once the header is behind are passed over (forEachLineMaybeHolding).
template <typename Read, typename Columns>
bool scanLines(Read &&read, bool startsFile, qint64 limit, BadUtf8 badUtf8, QByteArray &block, Columns &&columnsOf,
               const std::function<void(QByteArrayView line, qsizetype index)> &take,
               const std::function<qsizetype(QByteArrayView lines)> *mayHold)
{
    LineDecoder decoder(badUtf8);
    if (block.size() < kBlockSize)
        resizeResident(block, kBlockSize);
    qsizetype held = 0; // the start of a line whose end is not read yet
    qsizetype next = 1; // the index of the next line that is not the header
    bool fileStart = startsFile;
    bool headerOpen = startsFile; // no line that is not blank seen yet
    qint64 blockStart = 0;  // where the block's first byte lies, counted from the first byte read
    bool skipping = !startsFile;
    const auto handOn = [&](QByteArrayView raw, bool knownValid) {
        QByteArrayView line;
        if (!decoder.decode(raw, fileStart ? 0 : 1, line, knownValid))
            return false;
        fileStart = false;
        // Index 0 is the header's alone: a file whose header was deleted starts with its rows.
        qsizetype index = next;
        if (headerOpen && !line.isEmpty()) {
            headerOpen = false;
            if (isHeaderLine(line))
                index = 0;
        }
        if (!raw.endsWith('\n') && !lastLineCounts(line, index == 0, columnsOf()))
            return true;
        take(line, index);
        if (index > 0)
            ++next;
        return true;
    };
    for (;;) {
        if (held == block.size())
            resizeResident(block, block.size() * 2); // a line longer than the block
        // A read error ends the text where it stopped, as reading the whole file did.
        const qint64 got = read(block.data() + held, block.size() - held);
        const bool atEnd = got <= 0;
        const qsizetype filled = held + (atEnd ? 0 : got);
        const char *const data = block.constData();
        qsizetype from = 0;
        qsizetype searchFrom = held; // the held bytes hold no line feed
        // The end of the block's whole lines, past which the bytes wait for the next read.
        const qsizetype wholeEnd = wholeLinesEnd(data, searchFrom, filled);
        // The block's whole lines are checked for UTF-8 at once, from the first one handed on, so
        // that the check runs on without stopping at each line; when they are not all valid, each
        // line is checked on its own. Lines that a search passes over are never checked.
        bool blockChecked = mayHold != nullptr;
        qsizetype validEnd = 0;
        for (;;) {
            if (mayHold && !skipping && !headerOpen && from < wholeEnd) {
                const qsizetype maybe = from + (*mayHold)(QByteArrayView(data + from, wholeEnd - from));
                if (maybe > from) {
                    // Back to the start of the line that holds the byte (to the end of the
                    // block's whole lines when none may).
                    const void *before = memrchr(data + from, '\n', size_t(maybe - from));
                    from = before ? static_cast<const char *>(before) - data + 1 : from;
                    searchFrom = std::max(searchFrom, from);
                }
            }
            const void *found = std::memchr(data + searchFrom, '\n', size_t(filled - searchFrom));
            if (!found)
                break;
            const qsizetype next = static_cast<const char *>(found) - data + 1;
            if (skipping) {
                skipping = false;
            } else {
                if (limit >= 0 && blockStart + from >= limit)
                    return true;
                if (!blockChecked) {
                    blockChecked = true;
                    if (isValidUtf8(QByteArrayView(data + from, wholeEnd - from)))
                        validEnd = wholeEnd;
                }
                if (!handOn(QByteArrayView(data + from, next - from), next <= validEnd))
                    return false;
            }
            from = searchFrom = next;
        }
        if (atEnd) {
            // A read error ends the text where it stopped, as reading the whole file did; a
            // part that ends before the file's end cannot know where its text ended.
            if (got < 0 && limit >= 0)
                return false;
            if (skipping || (limit >= 0 && blockStart + from >= limit))
                return true;
            return handOn(QByteArrayView(data + from, filled - from), false);
        }
        held = filled - from;
        blockStart += from;
        std::memmove(block.data(), data + from, size_t(held));
    }
}

} // namespace

namespace {

// The scan of the whole file at `path`, read from its start.
bool scanFile(const QString &path, BadUtf8 badUtf8, const std::function<void(QByteArrayView line, qsizetype index)> &take,
              const std::function<qsizetype(QByteArrayView lines)> *mayHold)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const auto read = [&file](char *into, qint64 room) { return std::max<qint64>(file.read(into, room), 0); };
    QByteArray block;
    return scanLines(read, true, -1, badUtf8, block, [&file] { return LogColumns::ofFile(file); }, take, mayHold);
}

} // namespace

bool forEachLine(const QString &path, BadUtf8 badUtf8,
                 const std::function<void(QByteArrayView line, qsizetype index)> &take)
{
    return scanFile(path, badUtf8, take, nullptr);
}

bool forEachLineMaybeHolding(const QString &path, BadUtf8 badUtf8,
                             const std::function<qsizetype(QByteArrayView lines)> &mayHold,
                             const std::function<void(QByteArrayView line, qsizetype index)> &take)
{
    return scanFile(path, badUtf8, take, &mayHold);
}

bool forEachLineIn(const QFile &file, qint64 begin, qint64 end, BadUtf8 badUtf8, QByteArray &buffer,
                   const std::function<void(QByteArrayView line, qsizetype index)> &take)
{
    const int handle = file.handle();
    if (handle < 0)
        return false;
    // From the byte before the range, so that a line starting at its first byte is seen to start
    // there.
    qint64 at = begin > 0 ? begin - 1 : 0;
    const auto read = [handle, &at](char *into, qint64 room) -> qint64 {
        for (;;) {
            const ssize_t got = ::pread(handle, into, size_t(room), off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0)
                at += got;
            return got;
        }
    };
    const qint64 limit = end < 0 ? -1 : end - (begin > 0 ? begin - 1 : 0);
    return scanLines(read, begin == 0, limit, badUtf8, buffer, [&file] { return LogColumns::ofFile(file); }, take,
                     nullptr);
}

qsizetype countLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    // A block the cache holds, since each byte is only looked at once: one of the readers' size,
    // backed at once, took as long again as counting a log of ten thousand rows.
    QByteArray block(kCountBlockSize, Qt::Uninitialized);
    qsizetype lines = 1;
    qint64 got = 0;
    while ((got = file.read(block.data(), block.size())) > 0) {
        const char *p = block.constData();
        const char *const end = p + got;
        while (const void *found = std::memchr(p, '\n', size_t(end - p))) {
            ++lines;
            p = static_cast<const char *>(found) + 1;
        }
    }
    return lines;
}

qsizetype countEntries(const QString &path)
{
    constexpr qsizetype videoId = columnIndex(Column::VideoId);
    LogFieldSplitter splitter;
    LogColumns columns;
    // Ids as their bytes: the lines are valid UTF-8 by now, so equal bytes are equal texts.
    QSet<QByteArray> seen;
    qsizetype count = 0;
    QByteArray repaired;
    const bool read = forEachLine(path, BadUtf8::Replace, [&](QByteArrayView line, qsizetype index) {
        if (index == 0) {
            columns = LogColumns::ofHeaderLine(line);
            return;
        }
        if (line.isEmpty())
            return;
        const LogFieldSplitter::Fields &pieces = splitter.split(line);
        QByteArrayView id;
        if (columns.repairsSplitRow(pieces.size())) {
            const QStringList fields = rowFromPieces(pieces, columns);
            if (fields.size() <= videoId)
                return;
            repaired = fields.at(videoId).toUtf8();
            id = repaired;
        } else {
            if (pieces.size() <= videoId)
                return;
            id = pieces.at(videoId).bytes;
        }
        id = trimmedUtf8(id);
        if (!id.isEmpty()) {
            const qsizetype before = seen.size();
            seen.insert(id.toByteArray());
            if (seen.size() == before)
                return;
        }
        ++count;
    });
    return read ? count : 0;
}

namespace {

// A decoder of one field: a byte order mark at its start is part of the value, which fromUtf8
// would drop.
QStringDecoder fieldDecoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
}

// `bytes` (valid UTF-8) decoded at `out` as `decoder` (a fieldDecoder) decodes them; the end of
// the text. Most of a log is ASCII, which is widened here in runs: the decoder's own path costs
// more per field than the widening itself. Names and titles hold a character of two or three bytes
// every few words (accents, dashes, a byte order mark), which are decoded here too, so that the
// ASCII after them is widened in runs again. From the first byte that is neither, which starts a
// character, the decoder takes the rest exactly as it would have.
QChar *decodeInto(QChar *out, QByteArrayView bytes, QStringDecoder &decoder)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const auto *const end = p + bytes.size();
    const auto continues = [](uchar byte) { return (byte & 0xC0) == 0x80; };
    for (;;) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(chunk) != 0)
                break;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(chunk, zero));
            p += 16;
            out += 16;
        }
#endif
        while (p < end && *p < 0x80)
            *out++ = QChar(char16_t(*p++));
        if (p == end)
            return out;
        const uchar lead = *p;
        if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && continues(p[1])) {
            *out++ = QChar(char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F)));
            p += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF && end - p >= 3 && continues(p[1]) && continues(p[2])) {
            const auto unit = char16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            // Not an overlong form, nor a surrogate: those the decoder judges.
            if (unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF)) {
                *out++ = QChar(unit);
                p += 3;
                continue;
            }
        }
        return decoder.appendToBuffer(out, QByteArrayView(reinterpret_cast<const char *>(p), end - p));
    }
}

} // namespace

QString decodeField(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    if (!bytes.startsWith(kByteOrderMark))
        return QString::fromUtf8(bytes);
    return fieldDecoder().decode(bytes);
}

quint64 SharedTexts::hashOf(qsizetype column, QByteArrayView bytes)
{
    return WordHash::of(bytes, quint64(column));
}

namespace {

bool isKnownAs(const SharedTexts::Known &known, QByteArrayView bytes, quint64 hash)
{
    return known.hash == hash && known.view() == bytes;
}

// Open addressing over `slots` (a power of two long) from the hash's low bits; `empty` tells an
// empty slot, `same` the slot of the value looked for.
template <typename Slot, typename Empty, typename Same>
size_t probe(const std::vector<Slot> &slots, quint64 hash, Empty &&empty, Same &&same)
{
    const size_t mask = slots.size() - 1;
    for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
        if (empty(slots[at]) || same(slots[at]))
            return at;
    }
}

} // namespace

qint32 SharedTexts::Share::lookUp(QByteArrayView bytes, quint64 hash) const
{
    if (slots.empty())
        return -1;
    return slots[probe(slots, hash, [](qint32 n) { return n < 0; },
                       [&](qint32 n) { return isKnownAs(at(n), bytes, hash); })];
}

void SharedTexts::Share::insert(qint32 added)
{
    const auto empty = [](qint32 n) { return n < 0; };
    const auto never = [](qint32) { return false; };
    if ((qsizetype(count) + 1) * 2 > qsizetype(slots.size())) {
        const size_t size = std::max<size_t>(64, slots.size() * 2);
        std::vector<qint32> old = std::exchange(slots, std::vector<qint32>(size, -1));
        for (const qint32 n : old) {
            if (n >= 0)
                slots[probe(slots, at(n).hash, empty, never)] = n;
        }
    }
    slots[probe(slots, at(added).hash, empty, never)] = added;
    ++count;
}

qint32 SharedTexts::find(qsizetype column, QByteArrayView bytes, quint64 hash)
{
    // The shares are taken by the hash's high bits; a share's table probes from its low ones.
    const qsizetype shareIndex = column * kShares + qsizetype(hash >> 60) % kShares;
    Share &share = shares_[size_t(shareIndex)];
    const auto numbered = [shareIndex](qint32 at) { return at < 0 ? at : qint32(shareIndex << kNumberBits) | at; };
    constexpr qint32 room = std::min<qint32>(kMaxSharedTexts / kShares, 1 << kNumberBits);
    {
        const std::lock_guard guard(share.lock);
        if (const qint32 at = share.lookUp(bytes, hash); at >= 0)
            return numbered(at);
        if (share.count >= room)
            return -1;
    }
    // Decoded outside the lock; a thread that decoded the same value meanwhile has it kept first.
    QString text = decodeField(bytes);
    const std::lock_guard guard(share.lock);
    if (const qint32 at = share.lookUp(bytes, hash); at >= 0)
        return numbered(at);
    if (share.count >= room)
        return -1;
    const qint32 at = share.count;
    std::unique_ptr<Known[]> &chunk = share.chunks[size_t(at >> kChunkBits)];
    if (!chunk)
        chunk = std::make_unique<Known[]>(size_t(1) << kChunkBits);
    Known &added = chunk[size_t(at & ((1 << kChunkBits) - 1))];
    added.hash = hash;
    added.size = quint32(bytes.size());
    if (bytes.size() <= Known::kHeld)
        std::memcpy(added.held.data(), bytes.data(), size_t(bytes.size()));
    else
        added.bytes = bytes.toByteArray();
    added.text = std::move(text);
    share.insert(at);
    return numbered(at);
}

qint32 RowReader::Seen::find(const SharedTexts &shared, qsizetype column, QByteArrayView bytes, quint64 hash) const
{
    if (slots_.empty())
        return -1;
    constexpr quint32 numberMask = (quint32(1) << SharedTexts::numberBits) - 1;
    const quint32 tag = quint32(hash >> 32) & ~numberMask;
    const quint32 slot = slots_[probe(slots_, hash >> 32, [](quint32 s) { return s == kEmpty; }, [&](quint32 s) {
        const qint32 number = qint32(s & numberMask);
        return (s & ~numberMask) == tag && SharedTexts::columnOf(number) == column
            && isKnownAs(shared.known(number), bytes, hash);
    })];
    return slot == kEmpty ? -1 : qint32(slot & numberMask);
}

void RowReader::Seen::insert(const SharedTexts &shared, quint64 hash, qint32 number)
{
    constexpr quint32 numberMask = (quint32(1) << SharedTexts::numberBits) - 1;
    const auto empty = [](quint32 s) { return s == kEmpty; };
    const auto never = [](quint32) { return false; };
    if ((count_ + 1) * 10 > qsizetype(slots_.size()) * 7) {
        const size_t size = std::max<size_t>(1024, slots_.size() * 2);
        std::vector<quint32> old = std::exchange(slots_, std::vector<quint32>(size, kEmpty));
        for (const quint32 slot : old) {
            if (slot != kEmpty)
                slots_[probe(slots_, shared.known(qint32(slot & numberMask)).hash >> 32, empty, never)] = slot;
        }
    }
    slots_[probe(slots_, hash >> 32, empty, never)] = (quint32(hash >> 32) & ~numberMask) | quint32(number);
    ++count_;
}

void RowReader::Seen::prefetchSlot(quint64 hash) const
{
    if (!slots_.empty())
        __builtin_prefetch(&slots_[size_t(hash >> 32) & (slots_.size() - 1)]);
}

void RowReader::Seen::prefetchValue(const SharedTexts &shared, quint64 hash) const
{
    if (slots_.empty())
        return;
    constexpr quint32 numberMask = (quint32(1) << SharedTexts::numberBits) - 1;
    if (const quint32 slot = slots_[size_t(hash >> 32) & (slots_.size() - 1)]; slot != kEmpty)
        __builtin_prefetch(&shared.known(qint32(slot & numberMask)));
}

QString RowReader::sharedText(qsizetype column, QByteArrayView bytes, quint64 hash)
{
    SharedTexts &shared = *sharedTexts();
    qint32 number = seen_.find(shared, column, bytes, hash);
    if (number < 0) {
        number = shared.find(column, bytes, hash);
        if (number < 0)
            return decodeField(bytes);
        seen_.insert(shared, hash, number);
    }
    return shared.known(number).text;
}

QStringList rowFromPieces(const LogFieldSplitter::Fields &pieces, const LogColumns &columns)
{
    QList<Field> fields;
    fields.reserve(pieces.size());
    for (const LogFieldSplitter::Field &piece : pieces)
        fields.append({decodeField(piece.bytes), piece.quoted});
    return rowFromFields(std::move(fields), columns);
}

QString RowReader::TextBlocks::text(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    // UTF-16 never needs more units than UTF-8 bytes, and each text is followed by a terminating
    // zero, as any string's is.
    const qsizetype room = bytes.size() + 1;
    if (!chars_ || block_.size() - used_ < room) {
        block_ = QString(std::max(kTextBlockUnits, room), Qt::Uninitialized);
        chars_ = block_.data();
        ResidentMemory::populate(chars_, block_.size() * qsizetype(sizeof(QChar)));
        used_ = 0;
        if (!decoder_.isValid())
            decoder_ = fieldDecoder();
    }
    QChar *const start = chars_ + used_;
    QChar *const end = decodeInto(start, bytes, decoder_);
    *end = QChar(u'\0');
    used_ = end + 1 - chars_;
    // A text changed later is copied out first, as any shared string is.
    QStringPrivate &whole = block_.data_ptr();
    whole.d_ptr()->ref();
    return QString(QStringPrivate(whole.d_ptr(), reinterpret_cast<char16_t *>(start), end - start));
}

void RowReader::readRow(QByteArrayView line, LoggedRow &row)
{
    const LogFieldSplitter::Fields &pieces = splitter_.split(line);
    if (columns_.repairsSplitRow(pieces.size())) {
        row = LoggedRow::fromFields(rowFromPieces(pieces, columns_)); // rare: the repair works on texts
        return;
    }
    row.fieldCount = pieces.size();
    // The repeated values are looked up in tables too large for the cache: their memory is asked
    // for first, and arrives while the row's other texts are decoded.
    const qsizetype held = std::min<qsizetype>(pieces.size(), columnCount);
    std::array<quint64, columnCount> hashes{};
    if (remember_) {
        for (qsizetype column = 0; column < held; ++column) {
            if (repeatsAcrossRows(column) && !pieces.at(column).bytes.isEmpty()) {
                hashes[size_t(column)] = SharedTexts::hashOf(column, pieces.at(column).bytes);
                seen_.prefetchSlot(hashes[size_t(column)]);
            }
        }
        for (qsizetype column = 0; column < held; ++column) {
            if (repeatsAcrossRows(column) && !pieces.at(column).bytes.isEmpty())
                seen_.prefetchValue(*sharedTexts(), hashes[size_t(column)]);
        }
    }
    for (qsizetype column = 0; column < pieces.size(); ++column) {
        if (repeatsAcrossRows(column))
            continue;
        QString text = rowTexts_.text(pieces.at(column).bytes);
        if (QString *const value = row.column(column))
            *value = std::move(text);
        else
            row.extra.append(std::move(text));
    }
    for (qsizetype column = 0; column < held; ++column) {
        const QByteArrayView bytes = pieces.at(column).bytes;
        if (repeatsAcrossRows(column) && !bytes.isEmpty())
            *row.column(column) = remember_ ? sharedText(column, bytes, hashes[size_t(column)]) : valueTexts_.text(bytes);
    }
}

void RowReader::parse(QByteArrayView line, QStringList &row)
{
    const LogFieldSplitter::Fields &pieces = splitter_.split(line);
    if (columns_.repairsSplitRow(pieces.size())) {
        row = rowFromPieces(pieces, columns_);
        return;
    }
    row.clear();
    row.reserve(pieces.size());
    // The texts of a row that do not repeat are decoded into one block, and each field is a
    // string over its part of it: one allocation per row instead of one per field. Each part is
    // followed by a terminating zero, as any string's is; a field changed later is copied out
    // first, as any shared string is.
    qsizetype units = 0;
    for (qsizetype column = 0; column < pieces.size(); ++column) {
        if (!repeatsAcrossRows(column) && !pieces.at(column).bytes.isEmpty())
            units += pieces.at(column).bytes.size() + 1; // UTF-16 never needs more units than UTF-8 bytes
    }
    QString block = units > 0 ? QString(units, Qt::Uninitialized) : QString();
    QChar *next = block.data();
    // A byte order mark inside a value is kept, as decodeField keeps it.
    QStringDecoder decoder = fieldDecoder();
    for (qsizetype column = 0; column < pieces.size(); ++column) {
        const QByteArrayView bytes = pieces.at(column).bytes;
        if (repeatsAcrossRows(column)) {
            row.append(bytes.isEmpty() ? QString() : sharedText(column, bytes, SharedTexts::hashOf(column, bytes)));
            continue;
        }
        if (bytes.isEmpty()) {
            row.append(QString());
            continue;
        }
        QChar *const start = next;
        next = decodeInto(start, bytes, decoder);
        *next++ = QChar(u'\0');
        QStringPrivate &whole = block.data_ptr();
        whole.d_ptr()->ref();
        row.append(QString(QStringPrivate(whole.d_ptr(), reinterpret_cast<char16_t *>(start), next - 1 - start)));
    }
}

namespace {

// Parts of a quarter of a megabyte: a thousand rows or so each, so that the rows read ahead of the
// fold stay small beside the result.
constexpr qint64 kRowPartBytes = 256 * 1024;
// What the calling thread reads alone, for the header, before the other threads start: the start
// of the first part, whose rest is read as a part of its own.
constexpr qint64 kHeaderPartBytes = 64 * 1024;
// As many as the history's load uses: the fold on the calling thread, which builds the result,
// keeps pace with about that many readers.
constexpr int kMaxRowThreads = 4;

// A log read in order is handed on in runs of about as many rows as a part holds.
constexpr qsizetype kRowsOfRun = 1024;

// Room for `rows` rows in `part`, backed at once: a part's rows are hundreds of kilobytes that
// a first read, growing them by doubling, faulted in page by page twice over.
void reserveRows(LoggedRowsOfPart &part, size_t rows)
{
    if (part.rows.capacity() >= rows)
        return;
    part.rows.reserve(rows);
    ResidentMemory::populate(part.rows.data() + part.rows.size(),
                             qsizetype((part.rows.capacity() - part.rows.size()) * sizeof(decltype(part.rows)::value_type)));
}

// Reads the row of `line`, whose index is `index`, at the end of `part`.
void readRowInto(RowReader &reader, QByteArrayView line, qsizetype index, LoggedRowsOfPart &part)
{
    auto &[row, at] = part.rows.emplace_back();
    reader.readRow(line, row);
    at = index;
}

// Reads the lines of `file` that start in [begin, end) into `part`, whose storage is reused.
bool readRowsOf(const QFile &file, qint64 begin, qint64 end, RowReader &reader, QByteArray &buffer,
                LoggedRowsOfPart &part)
{
    part.rows.clear();
    part.lines = 0;
    part.sawLine = false;
    return forEachLineIn(file, begin, end, BadUtf8::Replace, buffer, [&](QByteArrayView line, qsizetype index) {
        part.sawLine = part.sawLine || !line.isEmpty();
        if (index == 0) {
            reader.takeHeader(line);
            return;
        }
        part.lines = index;
        if (!line.isEmpty())
            readRowInto(reader, line, index, part);
    });
}

} // namespace

qsizetype loggedPartSlots()
{
    return LogParts::slotCount(kMaxRowThreads);
}

bool forEachLoggedPart(const QString &path, const std::function<void()> &startOver,
                       const std::function<void(qsizetype slot, LoggedRowsOfPart &part, const LogColumns &columns)> &prepare,
                       const std::function<void(qsizetype slot, LoggedRowsOfPart &part, qsizetype base,
                                                const LogColumns &columns)> &take)
{
    // Every part reads through this one open file, so a rewrite that replaces the log during the
    // read never mixes two files' rows.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const auto handOn = [&](qsizetype slot, LoggedRowsOfPart &part, qsizetype base, const LogColumns &columns) {
        if (prepare)
            prepare(slot, part, columns);
        take(slot, part, base, columns);
        part.rows.clear();
    };
    const qint64 size = file.size();
    const bool remember = size >= rememberedValuesFromBytes;
    const auto inOrder = [&] {
        RowReader reader;
        reader.rememberRepeatedValues(remember);
        QByteArray buffer;
        LoggedRowsOfPart run;
        reserveRows(run, size_t(kRowsOfRun));
        qsizetype base = 0; // the index of the line before the run's first
        const bool read = forEachLineIn(file, 0, -1, BadUtf8::Replace, buffer, [&](QByteArrayView line, qsizetype index) {
            if (index == 0) {
                reader.takeHeader(line);
                return;
            }
            run.lines = index - base;
            if (line.isEmpty())
                return;
            readRowInto(reader, line, index - base, run);
            if (qsizetype(run.rows.size()) == kRowsOfRun) {
                handOn(0, run, base, reader.columns());
                base = index;
            }
        });
        if (read && !run.rows.empty())
            handOn(0, run, base, reader.columns());
        return read;
    };
    const int threads = LogParts::threadsFor(size, kRowPartBytes, kMaxRowThreads);
    if (threads < 2)
        return inOrder();

    std::vector<LoggedRowsOfPart> slots(size_t(LogParts::slotCount(threads)));
    // The start of the first part is read here first: it holds the header, which the other parts
    // are read by. A start that is blank throughout leaves the header to a later part: the log is
    // read in order. Its slot is free again before the other parts are read.
    RowReader first;
    first.rememberRepeatedValues(remember);
    QByteArray firstBuffer;
    if (!readRowsOf(file, 0, kHeaderPartBytes, first, firstBuffer, slots[0]) || !slots[0].sawLine)
        return inOrder();
    const LogColumns columns = first.columns();
    // The later parts hold about as many rows for their size as the start did: a quarter more is
    // kept for rows shorter than its.
    const size_t rowsOfPart = slots[0].rows.size() * size_t(kRowPartBytes / kHeaderPartBytes) * 5 / 4 + 1;
    qsizetype lines = 0; // of the parts handed on
    handOn(0, slots[0], lines, columns);
    lines += slots[0].lines;
    for (LoggedRowsOfPart &slot : slots)
        reserveRows(slot, rowsOfPart);

    std::vector<RowReader> readers(static_cast<size_t>(threads));
    std::vector<QByteArray> buffers(static_cast<size_t>(threads));
    for (RowReader &reader : readers) {
        reader.useColumns(columns);
        reader.rememberRepeatedValues(remember);
        reader.shareTextsWith(first);
    }
    const bool whole = LogParts::forEachPart(
        0, size, kRowPartBytes, threads,
        [&](int worker, const LogParts::Part &part) {
            LoggedRowsOfPart &rows = slots[size_t(part.slot)];
            const qint64 begin = part.index == 0 ? kHeaderPartBytes : part.begin; // its start was read here
            if (!readRowsOf(file, begin, part.end, readers[size_t(worker)], buffers[size_t(worker)], rows))
                return false;
            if (prepare)
                prepare(part.slot, rows, columns);
            return true;
        },
        [&](const LogParts::Part &part) {
            LoggedRowsOfPart &rows = slots[size_t(part.slot)];
            take(part.slot, rows, lines, columns);
            rows.rows.clear();
            lines += rows.lines;
            return true;
        });
    if (whole)
        return true;
    // A part could not be read: read in one piece, the text ends where the read failed.
    startOver();
    return inOrder();
}

bool forEachLoggedRow(const QString &path, const std::function<void()> &startOver,
                      const std::function<void(LoggedRow &&row, qsizetype index, const LogColumns &columns)> &take)
{
    return forEachLoggedPart(path, startOver, {}, [&](qsizetype, LoggedRowsOfPart &part, qsizetype base, const LogColumns &columns) {
        for (auto &[row, index] : part.rows)
            take(std::move(row), base + index, columns);
    });
}

} // namespace CSVLogger::detail
