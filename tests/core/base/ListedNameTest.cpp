#include "core/base/ListedName.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <optional>

// Names from the log and the store come from files that cloud sync can bring in: only a name that
// stays directly in the library folder is ever joined to it, and its text and its UTF-8 are judged
// alike.
TEST(ListedNameTest, OnlyANameWithoutFolderIsSingle)
{
    const struct
    {
        QByteArray name;
        bool single;
    } cases[] = {
        {"", false},
        {"a/b.mp4", false},
        {"../up.mp4", false},
        {"/etc/passwd", false},
        {".", false},
        {"..", false},
        {QByteArray("a\0b.mp4", 7), false},
        {"..clip.mp4", true},
        {".hidden.mp4", true},
        {"back\\slash.mp4", true},
        {"caf\xc3\xa9 [x].mp4", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ListedName::isSingleComponentUtf8(c.name), c.single) << c.name.toStdString();
        EXPECT_EQ(ListedName::isSingleComponent(QString::fromUtf8(c.name)), c.single) << c.name.toStdString();
    }
}

// A name read as its own UTF-8 must come out as Qt's decoding makes it, and a name Qt's listings
// leave out (bytes that do not come back from their text) stays out.
TEST(ListedNameTest, TakesEachNameAsQtsDecodingMakesIt)
{
    const struct
    {
        QByteArray bytes;
        bool ownUtf8;
    } cases[] = {
        {"caf\xc3\xa9 Z\xc3\xbcrich \xc3\x98 [abc123].mp4", true},
        {"\xe6\x98\xa0\xe5\x83\x8f \xf0\x9f\x8e\xac.mov", true},
        {"bad \xff byte.mp4", false},
        {"cut short \xc3", false},
        {"overlong \xc0\xaf.mp4", false},
        {"surrogate \xed\xa0\x80.mp4", false},
        {"\xef\xbb\xbf" "marked.mp4", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ListedName::isOwnUtf8(c.bytes), c.ownUtf8) << c.bytes.toStdString();
        const QString decoded = QFile::decodeName(c.bytes);
        const bool qtLists = QFile::encodeName(decoded) == c.bytes;
        std::optional<QString> taken;
        ListedName::take(
            c.bytes, [&](QByteArrayView) { ADD_FAILURE() << "not ASCII"; }, [&](const QString &text) { taken = text; });
        EXPECT_EQ(taken.has_value(), qtLists) << c.bytes.toStdString();
        if (taken)
            EXPECT_EQ(*taken, decoded) << c.bytes.toStdString();
    }
}
