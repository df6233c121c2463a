#include "core/base/ListedName.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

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
