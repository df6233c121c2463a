// The bookmarklet installer page, byte for byte, and where it is written.
#include "core/support/BookmarkletPage.h"
#include "TestPaths.h"

#include "core/base/Paths.h"
#include "NoPrivateFolder.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Gives a temporary home to the tests that touch the disk; the comparison with the golden page
// does without one.
class BookmarkletPageTest : public TempHomeTest
{
};

TEST(BookmarkletPage, ThePageIsTheGoldenOneByteForByte)
{
    QFile golden(TestPaths::fixtures() + QStringLiteral("/bookmarklet/Corvantis_bookmarklet.html"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray page = BookmarkletPage::pageText();
    EXPECT_EQ(page, golden.readAll());

    // The last line has no newline after it, so 33 newlines make 34 lines.
    EXPECT_EQ(page.count('\n'), 33) << "34 lines";
    EXPECT_FALSE(page.contains('\r'));
    // These three bytes are the UTF-8 byte order mark.
    EXPECT_FALSE(page.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(page.endsWith("\n</html>"));

    // The script stands unescaped inside the double-quoted address of the link on line 30.
    const QByteArray script = BookmarkletPage::bookmarklet().toUtf8();
    // A double quote would end the attribute early, and the other three would call for escaping in
    // HTML.
    for (const char c : {'"', '&', '<', '>'})
        EXPECT_FALSE(script.contains(c)) << c;
    const QByteArray line30 = page.split('\n').at(29);
    EXPECT_EQ(line30, "  <a class=\"bookmark-link\" href=\"" + script + "\">&#x2193; send to Corvantis</a>");
}

TEST_F(BookmarkletPageTest, WritingTwiceLeavesOneIdenticalFileInThePrivateFolder)
{
    const QString path = BookmarkletPage::pagePath();
    ASSERT_FALSE(path.isEmpty());
    const QString folder = Paths::privateTempFolder();
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Corvantis_bookmarklet.html"));

    // writeFile takes a path relative to the home, so the home and the slash after it are cut off.
    // The older page makes the first write a replacement.
    writeFile(path.mid(homePath().size() + 1), "an older page");
    ASSERT_TRUE(BookmarkletPage::write(path));
    ASSERT_TRUE(BookmarkletPage::write(path));
    EXPECT_EQ(readFile(path), BookmarkletPage::pageText());
    // Hidden files are included, so a temporary file left behind by write() would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Corvantis_bookmarklet.html")});
}

TEST_F(BookmarkletPageTest, WithoutAPrivateFolderThePageHasNowhereToGo)
{
    // Kept as a named object so that its effect lasts for the whole test.
    const NoPrivateFolder none(homePath());
    ASSERT_TRUE(none.ready());
    EXPECT_TRUE(BookmarkletPage::pagePath().isEmpty());
    EXPECT_FALSE(BookmarkletPage::write(BookmarkletPage::pagePath()));
}

} // namespace
