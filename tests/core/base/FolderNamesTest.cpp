#include "core/base/FolderNames.h"
#include "core/history/HistoryFileLookup.h"
#include "core/media/LibraryScanMatch.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QScopeGuard>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FolderNames namesOf(const QStringList &names)
{
    FolderNames digest;
    for (const QString &name : names)
        digest.add(name);
    return digest;
}

} // namespace

TEST(FolderNamesTest, EqualForTheSameNamesInAnyOrderOnly)
{
    const QStringList names{QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), QStringLiteral("café.mp4")};
    EXPECT_EQ(namesOf(names), namesOf({names[2], names[0], names[1]}));
    EXPECT_EQ(namesOf({}), FolderNames());

    struct Case
    {
        const char *what;
        QStringList other;
    };
    const QList<Case> cases{
        {"one name fewer", {names[0], names[1]}},
        {"one name more", names + QStringList{QStringLiteral("d.mp4")}},
        {"one name renamed", {names[0], names[1], QStringLiteral("cafe.mp4")}},
        {"a name twice for another", {names[0], names[0], names[2]}},
        {"case changed", {QStringLiteral("A.mp4"), names[1], names[2]}},
        {"the same names joined otherwise", {QStringLiteral("a.mp4b.mp4"), QString(), names[2]}},
    };
    for (const Case &c : cases)
        EXPECT_NE(namesOf(names), namesOf(c.other)) << c.what;

    FolderNames ascii;
    ascii.addAscii("b.mp4");
    ascii.addAscii("a.mp4");
    ascii.add(names[2]);
    EXPECT_EQ(ascii, namesOf(names));
}

// The library watcher's scan and the history list list the folder each in their own way; the
// list skips looking for its files again after a scan that found what it found. Both must say the
// same of one folder, whatever lies in it.
TEST(FolderNamesTest, TheScansAndTheHistorysListingsOfOneFolderAgree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    const auto put = [&root](const QByteArray &name) {
        const int file = ::open((root + name).constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        ASSERT_GE(file, 0) << name.toStdString();
        ::close(file);
    };
    // Media files, others, hidden ones, a folder, a dangling link, names beyond ASCII and bytes
    // that are not UTF-8.
    const QByteArray notUtf8("\xFF\xFE raw.mp4");
    // Qt's own removal of the folder does not see it.
    const auto removeNotUtf8 = qScopeGuard([&root, &notUtf8] { ::unlink((root + notUtf8).constData()); });
    for (const QByteArray &name : {QByteArray("clip [abcdefghijk].mp4"), QByteArray("notes.txt"), QByteArray(".hidden.mp4"),
                                   QByteArray("caf\xC3\xA9.mp4"), notUtf8, QByteArray("\xE2\x80\x94 dash")})
        put(name);
    ASSERT_EQ(::mkdir((root + "sub.mp4").constData(), 0755), 0);
    ASSERT_EQ(::symlink("/nonexistent/target.mp4", (root + "dangling.mp4").constData()), 0);

    const auto scanned = [&dir] { return LibraryScanMatch::list(dir.path())->listedNames(); };
    const auto listed = [&dir] { return HistoryFileLookup::Listing::ofFolder(dir.path()).listedNames(); };
    // The listing of a scan that goes on from the last one, which only names the media files.
    const auto named = [&dir] {
        return LibraryScanMatch::forEachMediaFile(dir.path(), [](const QString &, const std::optional<QString> &) { return true; });
    };
    const FolderNames before = scanned();
    EXPECT_EQ(before, listed());
    EXPECT_EQ(named(), before);
    // Both read the folder themselves, and name it as Qt's own listing does.
    FolderNames byQt;
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        byQt.add(it.fileName());
    }
    EXPECT_EQ(byQt, before);
    EXPECT_EQ(HistoryFileLookup::listFolder(dir.path()).size(), 7); // all but the bytes that are not UTF-8

    // A change of any kind of item shows in both.
    ASSERT_EQ(::rename((root + "notes.txt").constData(), (root + "notes.md").constData()), 0);
    EXPECT_NE(scanned(), before);
    EXPECT_EQ(scanned(), listed());
    ASSERT_EQ(::rename((root + "notes.md").constData(), (root + "notes.txt").constData()), 0);
    EXPECT_EQ(scanned(), before);
    ASSERT_EQ(::rmdir((root + "sub.mp4").constData()), 0);
    EXPECT_NE(scanned(), before);
    EXPECT_EQ(scanned(), listed());
    EXPECT_EQ(named(), listed());
}
