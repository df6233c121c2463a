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
    const TailCase cases[] = {
        {"last non-blank, oldest first",
         {"one", "two", "  ", "three", "\t", "", "four "}, 2, {"three", "four "}},
        {"fewer lines than asked", {"", "only", " "}, 5, {"only"}},
        {"nothing asked", {"a", "b"}, 0, {}},
        {"empty buffer", {}, 5, {}},
        {"a no-break space is blank", {"a", nbsp, " \t "}, 1, {"a"}},
        {"a carriage return is not blank", {"a", "\r"}, 1, {"\r"}},
        {"leading blanks are kept", {"  ERROR: x", "\t"}, 1, {"  ERROR: x"}},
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
    EXPECT_EQ(buffer.joined(QStringLiteral("\n")), "first\n\nthird");
    EXPECT_EQ(buffer.lines().size(), 3);
}
