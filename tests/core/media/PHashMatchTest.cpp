// The pure pieces of a fingerprint: the frame hash, the sample moments, ffprobe's answer, and the
// matching rules.
#include "core/media/PHashFrames.h"
#include "core/media/PHashIndex.h"
#include "core/media/PHashManager.h"

#include <gtest/gtest.h>

using PHashIndex::Index;
using PHashManager::PHashData;

namespace {

// Fills the buffer byte by byte from `value`, which gets the byte's index. The cases below count
// on a frame size of 64.
QByteArray frame(const std::function<char(int)> &value)
{
    QByteArray bytes(PHashFrames::frameBytes, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = value(i);
    return bytes;
}

// The stored entry of a fingerprint with the given duration in seconds (none: no duration).
QString entry(const QList<quint64> &hashes, std::optional<double> duration = std::nullopt)
{
    return PHashIndex::serialize(PHashData{hashes, duration});
}

// A hash `bits` bits away from `base`, flipping from the top so that bases built from low bits
// stay apart.
quint64 away(quint64 base, int bits)
{
    // Each pass flips a different bit, 63 first, so the result is exactly `bits` away: away(0xFF,
    // 3) is 0xE0000000000000FF. `bits` must not pass 64, or the shift count turns negative.
    for (int i = 0; i < bits; ++i)
        base ^= quint64(1) << (63 - i);
    return base;
}

} // namespace

TEST(PHashFrames, AverageHashOfOneFrame)
{
    struct Case
    {
        const char *name;
        QByteArray grey;
        std::optional<quint64> hash;
    };
    // Byte i decides bit i, lowest bit first, and sets it when the byte reaches the integer mean.
    // In the first case 32 * 255 = 8160, and 8160 / 64 gives 127, so bytes 32 to 63 set the upper
    // half of the hash. Bytes have to be read as unsigned: as a signed char, 255 would be -1 and
    // fall below black.
    const Case cases[] = {
        {"black top half, white bottom half: mean 127", frame([](int i) { return char(i < 32 ? 0 : 255); }),
         0xFFFFFFFF00000000ULL},
        {"one colour is flat", frame([](int) { return char(200); }), std::nullopt},
        {"nine levels apart is still flat", frame([](int i) { return char(100 + (i % 2) * 9); }), std::nullopt},
        {"ten levels apart is not", frame([](int i) { return char(100 + (i % 2) * 10); }),
         0xAAAAAAAAAAAAAAAAULL},
        // Sum 64 * 10 + 63 = 703, integer mean 10: every value reaches it.
        {"a value equal to the integer mean sets its bit", frame([](int i) { return char(i == 0 ? 73 : 10); }),
         ~quint64(0)},
        {"a short buffer is no frame", QByteArray(63, char(255)), std::nullopt},
        {"a long buffer is no frame", QByteArray(65, char(255)), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PHashFrames::frameHash(c.grey), c.hash) << c.name;
    EXPECT_EQ(PHashFrames::hammingDistance(0, ~quint64(0)), 64);
    EXPECT_EQ(PHashFrames::hammingDistance(0xF0, 0x0F), 8);
}

TEST(PHashFrames, SampleMomentsAndAudioFiles)
{
    // The moments lie at 10, 25, 50, 75 and 90 percent of the duration; for 1.5 s the second is
    // 1.5 * 0.25 = 0.375.
    const QList<double> times = PHashFrames::sampleTimes(1.5);
    const QList<double> expected{0.15, 0.375, 0.75, 1.125, 1.35};
    ASSERT_EQ(times.size(), expected.size());
    for (qsizetype i = 0; i < times.size(); ++i)
        EXPECT_DOUBLE_EQ(times.at(i), expected.at(i)) << i;
    EXPECT_EQ(PHashFrames::frameArguments(QStringLiteral("/v/a.mp4"), 1.125).mid(1, 2),
              QStringList({QStringLiteral("-ss"), QStringLiteral("1.125000")}));

    for (const char *audio : {"x.MP3", "a.aac", "b.M4A", "c.flac", "d.wav", "e.ogg", "f.Opus"})
        EXPECT_TRUE(PHashFrames::isAudioPath(QString::fromLatin1(audio))) << audio;
    // A bare "mp3" has no suffix, and in "x.mp3.mov" only the last one counts.
    for (const char *other : {"x.mp4", "mp3", "x.mp3.mov", "x.webm", "x.mka"})
        EXPECT_FALSE(PHashFrames::isAudioPath(QString::fromLatin1(other))) << other;
}

TEST(PHashFrames, ReadsFFprobesDurationAndVideoStream)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        // No value means that parseProbe must reject the whole answer; `hasVideo` is then not
        // looked at.
        std::optional<double> duration;
        bool hasVideo;
    };
    // A cover picture is listed as a video stream, so a stream marked as an attached picture does
    // not count as video, wherever it stands in the list. The duration arrives as text and must be
    // a finite number above zero, or the answer is rejected even with a video stream present.
    const Case cases[] = {
        {"video", R"({"streams":[{"codec_type":"video","disposition":{"attached_pic":0}}],
                      "format":{"duration":"3.000000"}})",
         3.0, true},
        {"audio with a cover picture",
         R"({"streams":[{"codec_type":"audio"},{"codec_type":"video","disposition":{"attached_pic":1}}],
             "format":{"duration":"2.500000"}})",
         2.5, false},
        {"cover picture before the video",
         R"({"streams":[{"codec_type":"video","disposition":{"attached_pic":1}},
                        {"codec_type":"video","disposition":{"attached_pic":0}}],
             "format":{"duration":"4.2"}})",
         4.2, true},
        {"no duration", R"({"streams":[{"codec_type":"video"}],"format":{"duration":"N/A"}})", std::nullopt, false},
        {"no format", R"({"streams":[{"codec_type":"video"}]})", std::nullopt, false},
        {"zero duration", R"({"streams":[{"codec_type":"video"}],"format":{"duration":"0.000000"}})",
         std::nullopt, false},
        {"endless", R"({"streams":[{"codec_type":"video"}],"format":{"duration":"inf"}})", std::nullopt, false},
        {"not JSON", "Invalid data found when processing input", std::nullopt, false},
    };
    for (const Case &c : cases) {
        const auto facts = PHashFrames::parseProbe(c.json);
        ASSERT_EQ(facts.has_value(), c.duration.has_value()) << c.name;
        if (!facts)
            continue;
        EXPECT_DOUBLE_EQ(facts->duration, *c.duration) << c.name;
        EXPECT_EQ(facts->hasVideo, c.hasVideo) << c.name;
    }
}

TEST(PHashMatch, HitRuleDistanceAndDurationChecks)
{
    // Each base has its eight bits in a byte of its own, so two bases are 16 bits apart. That is
    // beyond the limit of 7 used below, so a stored hash can only hit the base it was made from.
    const quint64 a = 0x00000000000000FFULL;
    const quint64 b = 0x000000000000FF00ULL;
    const quint64 c = 0x0000000000FF0000ULL;
    const quint64 d = 0x00000000FF000000ULL;
    const quint64 e = 0x000000FF00000000ULL;
    const PHashData probe{{a, b, c, d, e}, 100.0};
    struct Case
    {
        const char *name;
        QString stored;
        std::optional<int> distance;
    };
    // A stored hash is a hit up to and including distance 7. Two, three or four stored hashes need
    // two hits, five need three. The reported distance is the smallest one: 6, 2, 7, 9 and 12 give
    // three hits and distance 2, while 6, 2, 8, 9 and 12 give only two hits and no match.
    const Case cases[] = {
        {"one stored hash never matches", entry({a}, 100.0), std::nullopt},
        {"two stored hashes, both near", entry({away(a, 7), away(b, 3)}, 100.0), 3},
        {"two stored hashes, one too far", entry({away(a, 7), away(b, 8)}, 100.0), std::nullopt},
        {"five stored, hits at 6, 2 and 7", entry({away(a, 6), away(b, 2), away(c, 7), away(d, 9), away(e, 12)}, 100.0), 2},
        {"five stored, only two hits", entry({away(a, 6), away(b, 2), away(c, 8), away(d, 9), away(e, 12)}, 100.0),
         std::nullopt},
        {"three stored need two hits", entry({away(a, 1), away(b, 20), away(c, 4)}, 100.0), 1},
        {"four stored need two hits", entry({away(a, 30), away(b, 20), away(c, 4), away(d, 5)}, 100.0), 4},
        {"90 s against 100 s is within a tenth", entry({a, b}, 90.0), 0},
        {"89 s against 100 s is not", entry({a, b}, 89.0), std::nullopt},
        {"110 s against 100 s is", entry({a, b}, 110.0), 0},
        {"an entry without a duration is compared by its hashes", entry({a, b}), 0},
        {"an entry without hashes is skipped", QStringLiteral("100000|"), std::nullopt},
        {"an entry that does not decode is skipped", QStringLiteral("garbage"), std::nullopt},
    };
    for (const Case &c : cases) {
        // "_v" stands in the index beside the clip in each case, so the cases also show that it is
        // passed over.
        const auto match = PHashManager::findMatch(probe, Index{{QStringLiteral("_v"), QStringLiteral("2")}, {QStringLiteral("clip"), c.stored}}, 7);
        ASSERT_EQ(match.has_value(), c.distance.has_value()) << c.name;
        if (match) {
            EXPECT_EQ(match->videoId, QStringLiteral("clip")) << c.name;
            EXPECT_EQ(match->distance, *c.distance) << c.name;
        }
    }

    // A fingerprint without a duration skips the check too; one without hashes matches nothing.
    EXPECT_TRUE(PHashManager::findMatch(PHashData{{a, b}, {}}, Index{{QStringLiteral("clip"), entry({a, b}, 5.0)}}, 7));
    // A limit of 64 would accept any pair of hashes, so only the empty list can cause the miss.
    EXPECT_FALSE(PHashManager::findMatch(PHashData{{}, 100.0}, Index{{QStringLiteral("clip"), entry({a, b}, 100.0)}}, 64));
    EXPECT_FALSE(PHashManager::findMatch(probe, Index(), 7));
    // "_v" is never a candidate, whatever it holds.
    EXPECT_FALSE(PHashManager::findMatch(probe, Index{{QStringLiteral("_v"), entry({a, b}, 100.0)}}, 7));
}

TEST(PHashMatch, SmallestDistanceWinsAndTiesGoToTheFirstKey)
{
    const quint64 a = 0x0F0F0F0F0F0F0F0FULL;
    const quint64 b = 0x00FF00FF00FF00FFULL;
    const PHashData probe{{a, b}, 10.0};
    // The entries stand out of key order, so listing order cannot pick the winner. Three of them
    // have 2 as their smallest distance; "z-tied" has it twice, yet that earns nothing, and
    // "b-tied" wins as the first key in sort order.
    const Index index{
        {QStringLiteral("m-far"), entry({away(a, 5), away(b, 5)}, 10.0)},
        {QStringLiteral("k-tied"), entry({away(a, 2), away(b, 6)}, 10.0)},
        {QStringLiteral("z-tied"), entry({away(a, 2), away(b, 2)}, 10.0)},
        {QStringLiteral("b-tied"), entry({away(a, 3), away(b, 2)}, 10.0)},
    };
    const auto match = PHashManager::findMatch(probe, index, 7);
    ASSERT_TRUE(match);
    EXPECT_EQ(match->videoId, QStringLiteral("b-tied"));
    EXPECT_EQ(match->distance, 2);
}

TEST(PHashEntry, SerializeAndParse)
{
    // The duration is cut to whole milliseconds, not rounded: 12.3459 s becomes 12345. Each hash
    // takes 16 hexadecimal digits with leading zeros.
    EXPECT_EQ(PHashIndex::serialize(PHashData{{255, 4096}, 12.3459}),
              QStringLiteral("12345|00000000000000ff0000000000001000"));
    EXPECT_EQ(PHashIndex::serialize(PHashData{{~quint64(0)}, std::nullopt}),
              QStringLiteral("-1|ffffffffffffffff"));

    struct Case
    {
        const char *entry;
        std::optional<double> duration;
        QList<quint64> hashes;
    };
    // Empty pieces are dropped before the duration and the hashes are told apart, so "12345|" and
    // "|00000000000000ff" each leave a single piece, and that gives neither a duration nor hashes.
    // A duration of -1 or one that is not a number is left out, while the hashes are still read.
    const Case cases[] = {
        {"12345|00000000000000ff", 12.345, {255}},
        {"12345|00000000000000ff0000000000001000", 12.345, {255, 4096}},
        {"-1|00000000000000ff", std::nullopt, {255}},
        {"abc|00000000000000ff", std::nullopt, {255}},
        {"12345|", std::nullopt, {}},
        {"|00000000000000ff", std::nullopt, {}},
        {"12345", std::nullopt, {}},
        {"", std::nullopt, {}},
        // Bars in front of the duration lead empty pieces, which do not count.
        {"||1500|00000000000000ff", 1.5, {255}},
        // 20 digits: the first 16 and the last 4.
        {"2000|00000000000000ff1234", 2.0, {255, 0x1234}},
        // A piece that is not hexadecimal is skipped; the rest still read.
        {"2000|zzzzzzzzzzzzzzzz0000000000000010", 2.0, {16}},
        // The second piece runs on from the first bar: "|000000000000000" does not read, "f" does.
        {"2000||000000000000000f", 2.0, {15}},
    };
    for (const Case &c : cases) {
        const PHashData parsed = PHashIndex::parseEntry(QString::fromLatin1(c.entry));
        EXPECT_EQ(parsed.duration, c.duration) << c.entry;
        EXPECT_EQ(parsed.hashes, c.hashes) << c.entry;
    }
    // The top bit of the last hash is set, so the round trip also covers values beyond the signed
    // 64-bit range. 3.0 s is a whole number of milliseconds; a finer value would be cut and not
    // compare equal.
    const PHashData full{{1, 2, 3, 4, 0xFEDCBA9876543210ULL}, 3.0};
    EXPECT_EQ(PHashIndex::parseEntry(PHashIndex::serialize(full)), full);
}
