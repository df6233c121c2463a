/*
 * Checks how raw process output, arriving in reads of any size, becomes lines of text. Bytes go in
 * through feed, which calls back for each line completed by a line feed, and finish hands over
 * what is left once the stream ends. Bytes that are not valid UTF-8 cost the line they stand in,
 * not its neighbours.
 */
#include "core/tools/ProcessLineSplitter.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QStringList>

namespace {

struct SplitCase
{
    const char *name;
    QByteArrayList chunks; // fed one after another, then the stream ends
    QStringList lines;
};

// Plays a whole stream through one splitter. Without the closing finish, "a\nb" would give just
// "a", since "b" has no line feed to complete it.
QStringList split(const QByteArrayList &chunks)
{
    QStringList lines;
    ProcessLineSplitter splitter([&](const QString &line) { lines.append(line); });
    for (const QByteArray &chunk : chunks)
        splitter.feed(chunk);
    splitter.finish();
    return lines;
}

} // namespace

TEST(ProcessLineSplitter, CutsAtLineFeedsAndDropsLinesThatAreNotUtf8)
{
    const QString cafe = QStringLiteral("caf\u00e9");
    // Validity has to be judged on the whole line, not on each read: "caf\xc3" followed by
    // "\xa9\n" is a good "café", but the same "\xc3" right before a line feed is a broken
    // character and drops the line.
    const SplitCase cases[] = {
        {"last line without a line feed", {"a\nb"}, {QStringLiteral("a"), QStringLiteral("b")}},
        {"carriage returns stay in the line", {"a\r\nb\r\n"}, {QStringLiteral("a\r"), QStringLiteral("b\r")}},
        {"redrawn progress is one line", {"10%\r20%\r30%\n"}, {QStringLiteral("10%\r20%\r30%")}},
        {"two line feeds are two empty lines", {"\n\n"}, {QStringLiteral(""), QStringLiteral("")}},
        {"no output, no lines", {}, {}},
        {"empty reads change nothing", {"", "x", "", "\n", ""}, {QStringLiteral("x")}},
        {"invalid bytes drop only their line", {"good\n\xff\xfe\nalso good\n"}, {QStringLiteral("good"), QStringLiteral("also good")}},
        {"overlong encoding is invalid", {"\xc0\xaf\nok\n"}, {QStringLiteral("ok")}},
        {"cut-off sequence at a line end is invalid", {"caf\xc3\nok"}, {QStringLiteral("ok")}},
        {"invalid unfinished last line is dropped", {"ok\n\xff"}, {QStringLiteral("ok")}},
        {"a character split between reads", {"caf\xc3", "\xa9\n"}, {cafe}},
        {"lines split between reads", {"hel", "lo\nwor", "ld\n", "!"}, {QStringLiteral("hello"), QStringLiteral("world"), QStringLiteral("!")}},
        {"a byte-order mark is kept", {"\xef\xbb\xbfx\n"}, {QStringLiteral("\ufeffx")}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(split(c.chunks), c.lines) << c.name;
}

TEST(ProcessLineSplitter, LongLineArrivingInManyReadsIsWhole)
{
    // 256 reads of 4096 bytes make a line of 1,048,576 characters. Its line feed arrives in a
    // further read that also begins the next line.
    const QByteArray piece(4096, 'x');
    QByteArrayList chunks;
    for (int i = 0; i < 256; ++i)
        chunks.append(piece);
    chunks.append("\nnext");
    const QStringList lines = split(chunks);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString(256 * 4096, u'x'));
    EXPECT_EQ(lines[1], QStringLiteral("next"));
}

TEST(ProcessLineSplitter, LinesArriveBeforeFeedReturns)
{
    QStringList lines;
    ProcessLineSplitter splitter([&](const QString &line) { lines.append(line); });
    splitter.feed("[download]  12.5%\n[download]  13");
    // "[download]  13" is held back until the next feed brings ".0%" and the line feed.
    EXPECT_EQ(lines, QStringList{QStringLiteral("[download]  12.5%")});
    splitter.feed(".0%\n");
    EXPECT_EQ(lines, (QStringList{QStringLiteral("[download]  12.5%"), QStringLiteral("[download]  13.0%")}));
}
