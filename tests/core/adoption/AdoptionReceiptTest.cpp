/*
 * Checks the CSV receipt of an adoption run in three steps: its text, its file name, and the
 * writing of both into a library folder. The first two are compared directly, without touching the
 * disk. The writing tests work in a temporary home and pass or block the receipts folder to see
 * when a path comes back.
 */
#include "core/adoption/AdoptionReceipt.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using AdoptionReceipt::Row;

// Adds nothing to its base, but gives the writing tests a suite of their own, as GoogleTest does
// not allow TEST and TEST_F in one suite.
class AdoptionReceiptTest : public TempHomeTest
{
};

// Gives empty bytes for a file that can't be opened, so the caller's contains() check fails.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Quotes inside a field are doubled and a line break stays within its quotes. The header is
// unquoted, the last line has no line end, and no rows leave the header alone.
TEST(AdoptionReceiptText, QuotesEveryFieldAndKeepsFreeTextInOneField)
{
    const QList<Row> rows{{QStringLiteral("photo.jpg"), QStringLiteral("adopted"), QStringLiteral("image"), QStringLiteral("")},
                          {QStringLiteral("say \"hi\", then\nleave.mp4"), QStringLiteral("failed"), QStringLiteral("youtube"), QStringLiteral("youtube")}};
    EXPECT_EQ(AdoptionReceipt::text(rows),
              QByteArray("filename,status,type,reason\n"
                         "\"photo.jpg\",\"adopted\",\"image\",\"\"\n"
                         "\"say \"\"hi\"\", then\nleave.mp4\",\"failed\",\"youtube\",\"youtube\""));
    EXPECT_EQ(AdoptionReceipt::text({}), QByteArray("filename,status,type,reason"));
}

TEST(AdoptionReceiptText, FileNameUsesLocalSecondsAndCopyNumbers)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(AdoptionReceipt::fileName(at), QStringLiteral("adopt_receipt_2026-03-04-050607.csv"));
    EXPECT_EQ(AdoptionReceipt::fileName(at, 2), QStringLiteral("adopt_receipt_2026-03-04-050607-2.csv"));
}

// Both writes use the same second, so their names collide and the second gets -2.
TEST_F(AdoptionReceiptTest, CreatesItsFolderAndNeverReplacesAnEarlierReceipt)
{
    const QString library = homePath(QStringLiteral("Library"));
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    const auto first = AdoptionReceipt::write(library, {{QStringLiteral("a.jpg"), QStringLiteral("adopted"), QStringLiteral("image"), QStringLiteral("")}}, at);
    const auto second = AdoptionReceipt::write(library, {{QStringLiteral("b.jpg"), QStringLiteral("failed"), QStringLiteral("image"), QStringLiteral("image")}}, at);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, library + QStringLiteral("/_library/adopt_receipts/adopt_receipt_2026-03-04-050607.csv"));
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("adopt_receipt_2026-03-04-050607-2.csv"));
    EXPECT_TRUE(contentsOf(*first).contains("\"a.jpg\""));
    EXPECT_TRUE(contentsOf(*second).contains("\"b.jpg\""));
    // Nothing but the two receipts is left behind.
    EXPECT_EQ(QDir(library + QStringLiteral("/_library/adopt_receipts")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A plain file blocks the folder's path, which stops the write whatever the user's permissions
// are.
TEST_F(AdoptionReceiptTest, AnUnwritableFolderGivesNothing)
{
    const QString library = homePath(QStringLiteral("Library"));
    QDir().mkpath(library + QStringLiteral("/_library"));
    // A file where the receipts folder belongs.
    writeFile(QStringLiteral("Library/_library/adopt_receipts"), "x");
    EXPECT_FALSE(AdoptionReceipt::write(library, {{QStringLiteral("a.jpg"), QStringLiteral("adopted"), QStringLiteral("image"), QStringLiteral("")}}));
}
