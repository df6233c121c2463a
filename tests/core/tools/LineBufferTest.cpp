/*
 * Checks a buffer of text lines that is filled by appending and read back as a whole, joined, or
 * as its last few non-blank lines. Blank lines are skipped only by the tail; the other two views
 * keep them.
 */
#include "core/tools/LineBuffer.h"

#include <gtest/gtest.h>

namespace {

struct TailCase
{
    const char *name;
    QStringList lines;
    qsizetype count;
    QStringList tail;
};

} // namespace

TEST(LineBuffer, TailSkipsBlankLinesAndKeepsTheRestAsWritten)
{
    const QString nbsp = QStringLiteral("\u00a0");
    // In the first row the blank entries use up none of the count, so 2 gives "three" and "four "
    // with its trailing space. Blankness is not what QString::trimmed() would say: that empties a
    // lone carriage return too, yet here it must count as text.
    const TailCase cases[] = {
        {"last non-blank, oldest first",
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("  "), QStringLiteral("three"), QStringLiteral("\t"), QStringLiteral(""), QStringLiteral("four ")}, 2, {QStringLiteral("three"), QStringLiteral("four ")}},
        {"fewer lines than asked", {QStringLiteral(""), QStringLiteral("only"), QStringLiteral(" ")}, 5, {QStringLiteral("only")}},
        {"nothing asked", {QStringLiteral("a"), QStringLiteral("b")}, 0, {}},
        {"empty buffer", {}, 5, {}},
        {"a no-break space is blank", {QStringLiteral("a"), nbsp, QStringLiteral(" \t ")}, 1, {QStringLiteral("a")}},
        {"a carriage return is not blank", {QStringLiteral("a"), QStringLiteral("\r")}, 1, {QStringLiteral("\r")}},
        {"leading blanks are kept", {QStringLiteral("  ERROR: x"), QStringLiteral("\t")}, 1, {QStringLiteral("  ERROR: x")}},
    };
    for (const TailCase &c : cases) {
        LineBuffer buffer;
        for (const QString &line : c.lines)
            buffer.append(line);
        EXPECT_EQ(buffer.tail(c.count), c.tail) << c.name;
    }
}

TEST(LineBuffer, JoinedKeepsEveryLineInOrder)
{
    LineBuffer buffer;
    for (const char *line : {"first", "", "third"})
        buffer.append(QString::fromUtf8(line));
    // The empty second line survives as two line feeds in a row.
    EXPECT_EQ(buffer.joined(QStringLiteral("\n")), QStringLiteral("first\n\nthird"));
    EXPECT_EQ(buffer.lines().size(), 3);
}
