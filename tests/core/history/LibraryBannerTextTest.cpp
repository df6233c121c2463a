/*
 * Checks the text helpers behind the library banner, when the integrity banner shows, and the
 * lookup that turns an orphaned metadata key into a file path. The wording tests compare strings
 * only, while the lookup test runs against real files in a temporary directory. Its expectations
 * depend on which files exist by then, so the order of its steps matters.
 */
#include "core/history/LibraryBannerText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LibraryBannerText;

namespace {

// All three counts share one type, so swapped arguments would still compile; the order is
// CSV-missing, logged-missing, orphaned.
LibraryIntegritySummary summary(qint64 csvMissing, qint64 missing, qint64 orphans)
{
    LibraryIntegritySummary s;
    s.csvMissingFiles = csvMissing;
    s.missingLoggedFiles = missing;
    s.orphanedMetadata = orphans;
    return s;
}

// A failed ASSERT here returns from this helper only, and the calling test carries on without the
// file.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(LibraryBannerTextTest, WatcherMessage)
{
    EXPECT_EQ(watcherMessage(1), QStringLiteral("1 new file in your library folder not yet logged"));
    EXPECT_EQ(watcherMessage(2), QStringLiteral("2 new files in your library folder not yet logged"));
}

TEST(LibraryBannerTextTest, IntegrityBannerTexts)
{
    struct Case
    {
        LibraryIntegritySummary summary;
        bool shown;
        QString title, missing, orphans;
    };
    // Five CSV-missing files alone keep the banner hidden, so that count is no issue. The noun in
    // the title follows the number, but "3 missing file" stays singular.
    const QList<Case> cases = {
        {summary(5, 0, 0), false, QStringLiteral("library integrity: 0 issues"), {}, {}},
        {summary(0, 1, 0), true, QStringLiteral("library integrity: 1 issue"), QStringLiteral("1 missing file"), {}},
        {summary(0, 3, 0), true, QStringLiteral("library integrity: 3 issues"), QStringLiteral("3 missing file"), {}},
        {summary(0, 0, 2), true, QStringLiteral("library integrity: 2 issues"), {},
         QStringLiteral("2 orphaned metadata")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(showsIntegrityBanner(c.summary), c.shown) << c.title.toStdString();
        // For a hidden banner the texts are not compared, so that row's title serves only as the
        // failure label.
        if (!c.shown)
            continue;
        EXPECT_EQ(integrityTitle(c.summary), c.title);
        EXPECT_EQ(missingFilesText(c.summary), c.missing);
        EXPECT_EQ(orphansText(c.summary), c.orphans);
    }
}

TEST(LibraryBannerTextTest, CategoryLabels)
{
    // Labels can't be had by capitalising the stored value: "manual" becomes "Other" and "film_tv"
    // becomes "Film".
    const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("film_tv"), QStringLiteral("Film")}, {QStringLiteral("tv"), QStringLiteral("TV")},
        {QStringLiteral("game"), QStringLiteral("Game")},    {QStringLiteral("stock"), QStringLiteral("Stock")},
        {QStringLiteral("music"), QStringLiteral("Music")},  {QStringLiteral("manual"), QStringLiteral("Other")},
        {QStringLiteral("original_footage"), QStringLiteral("Original")},
        {QString(), QString()},
    };
    for (const auto &[stored, label] : table)
        EXPECT_EQ(categoryLabel(stored), label) << stored.toStdString();
}

TEST(LibraryBannerTextTest, OrphanFileURL)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString library = root.filePath(QStringLiteral("library"));
    ASSERT_TRUE(QDir().mkpath(library));
    touch(library + QStringLiteral("/clip.mp4"));
    touch(library + QStringLiteral("/Talk [abc123].webm"));
    // Sits beside the library folder, so the "../x" lookup below can't come back empty merely
    // because the file is absent.
    touch(root.filePath(QStringLiteral("x")));

    EXPECT_EQ(orphanFileURL(QStringLiteral("filename::clip.mp4"), library, {}), library + QStringLiteral("/clip.mp4"));
    EXPECT_EQ(orphanFileURL(QStringLiteral("filename::gone.mp4"), library, {}), std::nullopt);
    EXPECT_EQ(orphanFileURL(QStringLiteral("abc123"), library, {}), library + QStringLiteral("/Talk [abc123].webm"));
    // the id as a whole token only, and never a file that a log row names
    touch(library + QStringLiteral("/Cornerstone drums.mp3"));
    touch(library + QStringLiteral("/Logged [tone].mp4"));
    // With the bracketed file logged, only "Cornerstone drums.mp3" still contains "tone", and a
    // match inside a word must not count.
    EXPECT_EQ(orphanFileURL(QStringLiteral("tone"), library, {QStringLiteral("Logged [tone].mp4")}), std::nullopt);
    EXPECT_EQ(orphanFileURL(QStringLiteral("tone"), library, {}), library + QStringLiteral("/Logged [tone].mp4"));
    // Ids match case-sensitively, since "[abc123]" is on disk.
    EXPECT_EQ(orphanFileURL(QStringLiteral("ABC123"), library, {}), std::nullopt);
    // a name that climbs out of the library names nothing, though the file exists
    EXPECT_EQ(orphanFileURL(QStringLiteral("filename::../x"), library, {}), std::nullopt);
    EXPECT_EQ(orphanFileURL(QStringLiteral("filename::clip.mp4"), QString(), {}), std::nullopt);
}
