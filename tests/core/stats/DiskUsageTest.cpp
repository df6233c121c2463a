/*
 * Checks how a folder's size is added up and put into words. One test hands byte counts straight
 * to the formatter; the others write files of known sizes under a temporary home and compare the
 * total, its text, or both.
 */
#include "core/stats/DiskUsage.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(DiskUsageTest, SizesReadInDecimalUnits)
{
    struct Case
    {
        qint64 bytes;
        const char *text;
    };
    // Units step at powers of 1000. Kilobytes are cut to whole numbers, so 999999 is 999 KB, while
    // larger units are rounded to one decimal. The unit is chosen before rounding, which is why
    // 999999999 reads 1000.0 MB and not 1.0 GB.
    const Case cases[] = {
        {0, "0 KB"},
        {999, "0 KB"},
        {999999, "999 KB"},
        {1000000, "1.0 MB"},
        {999999999, "1000.0 MB"},
        {1000000000, "1.0 GB"},
        {1234567890123, "1234.6 GB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DiskUsage::formatBytes(c.bytes).toStdString(), c.text) << c.bytes;
}

class DiskUsageWalkTest : public TempHomeTest
{
protected:
    QString put(const QString &relative, qint64 size) const
    {
        return writeFile(QStringLiteral("library/") + relative, QByteArray(size, 'x'));
    }
    QString library() const { return homePath(QStringLiteral("library")); }
};

TEST_F(DiskUsageWalkTest, CountsWorkingFoldersButNothingHiddenOrLinked)
{
    // The four sizes that count fill one decimal place each, 1000 + 200 + 30 + 4 = 1234, so a
    // wrong total shows which file was missed. The hidden files are far larger, and counting one
    // would be plain to see.
    put(QStringLiteral("clip.mp4"), 1000);
    put(QStringLiteral("_library/Corvantis_downloads.csv"), 200);
    put(QStringLiteral("_proxies/clip_proxy.mov"), 30);
    put(QStringLiteral("deep/er/still/photo.jpg"), 4);
    put(QStringLiteral(".hidden.mp4"), 50000);
    put(QStringLiteral(".trash/old.mp4"), 60000);
    put(QStringLiteral("deep/.cache/frame.png"), 70000);
    // A loop back to the top, a link to a file and one to a big file outside: none is followed.
    ASSERT_TRUE(QFile::link(library(), library() + QStringLiteral("/deep/loop")));
    ASSERT_TRUE(QFile::link(library() + QStringLiteral("/clip.mp4"), library() + QStringLiteral("/again.mp4")));
    ASSERT_TRUE(QFile::link(writeFile(QStringLiteral("outside.bin"), QByteArray(80000, 'x')),
                            library() + QStringLiteral("/outside.bin")));
    EXPECT_EQ(DiskUsage::totalBytes(library()), std::optional<qint64>(1234));
    EXPECT_EQ(DiskUsage::measure(library()), QStringLiteral("1 KB"));
}

TEST_F(DiskUsageWalkTest, AnUnreadableSubfolderAddsNothingAndAMissingFolderIsNotAvailable)
{
    put(QStringLiteral("clip.mp4"), 7);
    put(QStringLiteral("locked/inside.mp4"), 100);
    // With neither read nor execute permission, an ordinary user can't list the folder or reach
    // the file in it.
    QFile::setPermissions(library() + QStringLiteral("/locked"), QFileDevice::WriteOwner);
    const std::optional<qint64> total = DiskUsage::totalBytes(library());
    // Restored before the first assertion, so a failure that ends the test early leaves no locked
    // folder behind.
    QFile::setPermissions(library() + QStringLiteral("/locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(total);
    // Root reads every folder; anyone else is kept out of this one.
    EXPECT_TRUE(*total == 7 || *total == 107) << *total;
    // A missing folder gives no value at all, which keeps it apart from an empty folder of zero
    // bytes.
    EXPECT_EQ(DiskUsage::totalBytes(homePath(QStringLiteral("nowhere"))), std::nullopt);
    EXPECT_EQ(DiskUsage::measure(homePath(QStringLiteral("nowhere"))), QStringLiteral("n/a"));
    // The library folder may itself be a link, to another disk for instance.
    ASSERT_TRUE(QFile::link(library(), homePath(QStringLiteral("linked"))));
    EXPECT_TRUE(DiskUsage::totalBytes(homePath(QStringLiteral("linked"))).has_value());
}
