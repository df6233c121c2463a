/*
 * Pins down how a video's metadata becomes a file name of the form "handle - title [id]
 * (date).ext", and how the helpers beside it treat their text. nameCases() supplies rows of inputs
 * with the exact name expected, and FileNames runs each through VideoMetadata::filename with a
 * fixed current day. The other tests cover the day used by default, the ids that count as hashes,
 * the handling of missing values and the counting of graphemes, the unit in which a title is cut.
 */
#include "core/records/VideoMetadata.h"

#include <gtest/gtest.h>

namespace {

// Rows fill these fields by position, and several neighbours are all QString, so two swapped
// values would still compile.
struct NameCase
{
    const char *what;
    // "/" and ":" become "-", while outer blanks and "!" stay: " Some Name! " leaves two spaces
    // before the dash.
    QString handle;
    // Puts "@" before the handle, even when the handle is empty.
    bool social;
    QString title;
    // Written whole unless it looks like a hash, when its first eight characters stand for it. "/"
    // and ":" become "-" and "?" is dropped, so "id?x/y:z" gives "idx-y-z".
    QString videoId;
    // An empty text or exactly "NA" is replaced by the current day. Other texts go in as they are,
    // even " NA" with its blank.
    QString uploadDate;
    // The exact text "none" means audio and gives .mp3; an empty codec and "None" both give .mp4.
    QString vcodec;
    QString expected;
};

// Passed in as the current day, so that rows without an upload date have a fixed result,
// (2026-12-11).
const QDate Today(2026, 12, 11);

std::vector<NameCase> nameCases()
{
    const QString guitar = QStringLiteral("\U0001F3B8");
    // Three emoji held together by joiners: eight UTF-16 units, but one of the 30 places a title
    // has. After 28 letters it takes place 29, "b" takes place 30 and "c" is cut; cleaning then
    // removes the sequence with its joiners.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // Two code points forming one character, so 29 of them and an "x" fill the 30 places, although
    // they take 59 UTF-16 units.
    const QString eAcute = QStringLiteral("e\u0301");
    // A title is cut to 30 characters first and cleaned afterwards. In the first row the cut falls
    // just after "Hall ", so "(2019) #1" is gone before cleaning. Dropping the dash leaves two
    // spaces, which become one. Spaces are reduced pair by pair in a single pass: two become one,
    // three become two, and four become two. Blanks at the ends go, and a title with nothing left
    // becomes "video".
    return {
        // The worked examples.
        {"curly apostrophe, dash and emoji", QStringLiteral("Sample Channel"), false,
         QStringLiteral("Don\u2019t Stop \u2014 Live at the Hall (2019) #1 ") + guitar,
         QStringLiteral("Ab3_x9-QrT1"), QStringLiteral("2024-03-09"), QStringLiteral("avc1.64001F"),
         QStringLiteral("Sample Channel - Don't Stop Live at the Hall [Ab3_x9-QrT1] (2024-03-09).mp4")},
        {"social handle, hash id, NA date, audio", QStringLiteral("demo.handle"), true,
         QStringLiteral("  Sunset   over   the bay!!  "), QStringLiteral("0123456789abcdef0123456789abcdef"),
         QStringLiteral("NA"), QStringLiteral("none"),
         QStringLiteral("@demo.handle - Sunset  over  the bay!! [01234567] (2026-12-11).mp3")},
        {"only emoji, UUID id, empty date", QStringLiteral("cam/feed:1"), false, guitar + guitar,
         QStringLiteral("123e4567-e89b-12d3-a456-426614174000"), QString(), QStringLiteral("vp9"),
         QStringLiteral("cam-feed-1 - video [123e4567] (2026-12-11).mp4")},
        {"three spaces, id with / : ?", QStringLiteral("x"), false, QStringLiteral("A   B"),
         QStringLiteral("id?x/y:z"), QStringLiteral("2024-01-02"), QStringLiteral("h264"),
         QStringLiteral("x - A  B [idx-y-z] (2024-01-02).mp4")},

        // Edge rows.
        {"symbols and blanks only", QStringLiteral("h"), false, QStringLiteral(" \u2605 # $ % \u2713 "),
         QStringLiteral("id"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - video [id] (2024-01-01).mp4")},
        {"cut before cleaning", QStringLiteral("h"), false,
         QStringLiteral("Hi ") + QString(27, QChar(0x2605)) + QStringLiteral("Later words"),
         QStringLiteral("id"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - Hi [id] (2024-01-01).mp4")},
        {"other scripts, accents and digits", QStringLiteral("h"), false,
         QStringLiteral("Caf\u00e9 \u03a9\u03bc\u03ad\u03b3\u03b1 \u6771\u4eac \u0661\u0662\u0663"),
         QStringLiteral("id"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - Caf\u00e9 \u03a9\u03bc\u03ad\u03b3\u03b1 \u6771\u4eac \u0661\u0662\u0663 [id] (2024-01-01).mp4")},
        {"a decomposed accent counts as one character", QStringLiteral("h"), false,
         eAcute.repeated(29) + QStringLiteral("xyz"), QStringLiteral("id"), QStringLiteral("2024-01-01"),
         QStringLiteral("h264"), QStringLiteral("h - ") + eAcute.repeated(29) + QStringLiteral("x [id] (2024-01-01).mp4")},
        {"an emoji sequence counts as one character", QStringLiteral("h"), false,
         QString(28, QLatin1Char('a')) + family + QStringLiteral("bc"), QStringLiteral("id"),
         QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - ") + QString(28, QLatin1Char('a')) + QStringLiteral("b [id] (2024-01-01).mp4")},
        {"a mark after a dropped symbol stays", QStringLiteral("h"), false,
         QStringLiteral("A ") + guitar + QStringLiteral("\uFE0F"), QStringLiteral("id"),
         QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - A \uFE0F [id] (2024-01-01).mp4")},
        {"tabs, line breaks and no-break spaces are dropped", QStringLiteral("h"), false,
         QStringLiteral("A\tB\nC\u00a0D"), QStringLiteral("id"), QStringLiteral("2024-01-01"),
         QStringLiteral("h264"), QStringLiteral("h - ABCD [id] (2024-01-01).mp4")},
        {"four spaces become two", QStringLiteral("h"), false, QStringLiteral("A    B"),
         QStringLiteral("id"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - A  B [id] (2024-01-01).mp4")},
        {"left single quotation mark", QStringLiteral("h"), false, QStringLiteral("\u2018Tis"),
         QStringLiteral("id"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - 'Tis [id] (2024-01-01).mp4")},
        {"lower-case na is a date", QStringLiteral("h"), false, QStringLiteral("t"), QStringLiteral("id"),
         QStringLiteral("na"), QStringLiteral("h264"), QStringLiteral("h - t [id] (na).mp4")},
        {"NA with a blank is a date", QStringLiteral("h"), false, QStringLiteral("t"), QStringLiteral("id"),
         QStringLiteral(" NA"), QStringLiteral("h264"), QStringLiteral("h - t [id] ( NA).mp4")},
        {"an ordinary id stays whole", QStringLiteral("h"), false, QStringLiteral("t"),
         QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral("h - t [dQw4w9WgXcQ] (2024-01-01).mp4")},
        {"empty social handle", QString(), true, QStringLiteral("t"), QStringLiteral("id"),
         QStringLiteral("2024-01-01"), QStringLiteral("h264"), QStringLiteral("@ - t [id] (2024-01-01).mp4")},
        {"a handle is otherwise unchanged", QStringLiteral(" Some Name! "), false, QStringLiteral("t"),
         QStringLiteral("id"), QStringLiteral("2024-01-01"), QStringLiteral("h264"),
         QStringLiteral(" Some Name!  - t [id] (2024-01-01).mp4")},
        {"empty codec is video", QStringLiteral("h"), false, QStringLiteral("t"), QStringLiteral("id"),
         QStringLiteral("2024-01-01"), QString(), QStringLiteral("h - t [id] (2024-01-01).mp4")},
        {"codec None is video", QStringLiteral("h"), false, QStringLiteral("t"), QStringLiteral("id"),
         QStringLiteral("2024-01-01"), QStringLiteral("None"), QStringLiteral("h - t [id] (2024-01-01).mp4")},
    };
}

} // namespace

TEST(VideoMetadataTest, FileNames)
{
    for (const NameCase &c : nameCases()) {
        VideoMetadata metadata;
        metadata.title = c.title;
        metadata.videoId = c.videoId;
        metadata.vcodec = c.vcodec;
        metadata.uploadDate = QStringLiteral("1999-09-09"); // never used: the argument is
        EXPECT_EQ(metadata.filename(c.handle, c.uploadDate, c.social, Today), c.expected) << c.what;
    }
}

TEST(VideoMetadataTest, TodayIsTheCurrentLocalDateWhenNotGiven)
{
    VideoMetadata metadata;
    metadata.title = QStringLiteral("t");
    metadata.videoId = QStringLiteral("id");
    // The date is read on both sides of the call because midnight may pass in between; the name
    // may carry either day.
    const QString before = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString name = metadata.filename(QStringLiteral("h"), QStringLiteral("NA"), false);
    const QString after = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(name == QStringLiteral("h - t [id] (%1).mp4").arg(before)
                || name == QStringLiteral("h - t [id] (%1).mp4").arg(after))
        << name.toStdString();
}

TEST(VideoMetadataTest, HashLikeIds)
{
    // Either of two rules is enough: more than 20 characters that are all hex digits, in either
    // case, or a start shaped like a UUID's, whatever follows it. The 20 and 21 digit rows mark
    // the limit.
    const struct
    {
        QString id;
        bool hashLike;
    } cases[] = {
        {QStringLiteral("0123456789abcdef0123456789abcdef"), true},     // digest
        {QStringLiteral("123e4567-e89b-12d3-a456-426614174000"), true}, // UUID
        {QStringLiteral("ABCDEF0123456789ABCDE"), true},                // 21 hex digits, upper case
        {QStringLiteral("12345678-abcd-not-hex-at-all"), true},         // only the UUID start counts
        {QStringLiteral("0123456789abcdef0123"), false},                // 20 hex digits
        {QStringLiteral("dQw4w9WgXcQ"), false},                         // platform id
        {QStringLiteral("abc-def-0123456789abcdef"), false},            // dashes, no UUID start
        {QStringLiteral("0123456789abcdef0123456789abcdeg"), false},    // one non-hex letter
        {QStringLiteral("1234567-abcde-0123456789"), false},            // dashes one place off
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoMetadata::isHashLikeId(c.id), c.hashLike) << c.id.toStdString();
}

TEST(VideoMetadataTest, NilIfNA)
{
    // Blanks are trimmed before the comparison, so " NA \n" counts as missing here, although
    // filename() keeps " NA" as a date. A text that is present comes back trimmed.
    const struct
    {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("NA"), std::nullopt},
        {QStringLiteral(" NA \n"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral(" \t\r\n"), std::nullopt},
        {QStringLiteral("na"), QStringLiteral("na")},
        {QStringLiteral("NAB"), QStringLiteral("NAB")},
        {QStringLiteral("  Some Channel\n"), QStringLiteral("Some Channel")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoMetadata::nilIfNA(c.text), c.expected) << c.text.toStdString();
}

TEST(VideoMetadataTest, GraphemeCountsAndPrefixes)
{
    // Seven UTF-16 units make three graphemes: two units for the accented letter, four for the
    // flag and one for x. A prefix of two must therefore keep six units and never split the flag.
    const QString text = QStringLiteral("e\u0301\U0001F1F3\U0001F1F4x"); // é (decomposed), a flag, x
    EXPECT_EQ(Graphemes::count(text), 3);
    EXPECT_EQ(Graphemes::prefix(text, 2), QStringLiteral("e\u0301\U0001F1F3\U0001F1F4"));
    EXPECT_EQ(Graphemes::prefix(text, 10), text);
    EXPECT_EQ(Graphemes::prefix(text, 0), QString());
    EXPECT_EQ(Graphemes::count(QString()), 0);
}
