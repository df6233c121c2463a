/*
 * Checks the search that finds a download's result in a library folder by the id in square
 * brackets in its name, and the listing of what the engine left behind beside it. Each case writes
 * its files into a fresh folder with rising modification times, then compares the answer with the
 * expected name or list. The files all hold the same single byte, so only their names and times
 * can tell them apart.
 */
#include "QStringPrinter.h"
#include "TempHome.h"

#include "core/download/OutputFileSearch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class OutputFileSearchTest : public TempHomeTest
{
protected:
    // Writes the files into a fresh library folder, each a minute newer than the one before.
    QString library(const QStringList &names)
    {
        // The counter gives each call its own folder, lib0, lib1 and so on, so the files of one
        // case cannot turn up in the search of the next.
        const QString folder = homePath(QStringLiteral("lib%1").arg(m_folders++));
        QDir().mkpath(folder);
        // Starting an hour back keeps the stamps in the past: the third file, for example, is
        // dated 58 minutes ago.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString path = writeFile(folder + QLatin1Char('/') + names[i], "x");
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            // The time is set by hand because files written in quick succession could share a
            // stamp, which would leave the newest one undecided.
            file.setFileTime(start.addSecs(60 * i), QFileDevice::FileModificationTime);
        }
        return folder;
    }

    int m_folders = 0;
};

TEST_F(OutputFileSearchTest, FindsTheNewestFinishedFileOfTheId)
{
    const QString hashId = QStringLiteral("0123456789abcdef0123456789abcdef");
    struct Case
    {
        const char *name;
        QStringList files; // oldest first
        QString videoId;
        std::optional<QString> expected;
    };
    // An id is looked up in the form it takes in a file name: a/b:c is found as [a-b-c], and a?b%
    // as [ab]. The whole text between the brackets has to match, so abc finds neither [abcd] nor
    // [xabc].
    const Case cases[] = {
        {"finished beside its partial file",
         {QStringLiteral("m - t [abc] (2024-01-01).mp4"), QStringLiteral("m - t [abc] (2024-01-01).mp4.part")},
         QStringLiteral("abc"),
         QStringLiteral("m - t [abc] (2024-01-01).mp4")},
        {"hash-like id written with 8 characters",
         {QStringLiteral("m - t [01234567] (2024-01-01).mp4")},
         hashId,
         QStringLiteral("m - t [01234567] (2024-01-01).mp4")},
        {"the newer of two",
         {QStringLiteral("m - old [abc] (2023-01-01).mp4"), QStringLiteral("m - new [abc] (2024-01-01).mp3")},
         QStringLiteral("abc"),
         QStringLiteral("m - new [abc] (2024-01-01).mp3")},
        {"id with slash and colon",
         {QStringLiteral("m - t [a-b-c] (2024-01-01).mp4")},
         QStringLiteral("a/b:c"),
         QStringLiteral("m - t [a-b-c] (2024-01-01).mp4")},
        {"id with question mark and percent",
         {QStringLiteral("m - t [ab] (2024-01-01).mp4")},
         QStringLiteral("a?b%"),
         QStringLiteral("m - t [ab] (2024-01-01).mp4")},
        {"another id only",
         {QStringLiteral("m - t [abcd] (2024-01-01).mp4"), QStringLiteral("m - t [xabc] (2024-01-01).mp4")},
         QStringLiteral("abc"),
         std::nullopt},
        {"only a partial file", {QStringLiteral("m - t [abc] (2024-01-01).mp4.part")}, QStringLiteral("abc"), std::nullopt},
    };
    for (const Case &c : cases) {
        const QString folder = library(c.files);
        EXPECT_EQ(OutputFileSearch::findOutputFile(folder, c.videoId), c.expected) << c.name;
    }
    // A folder that does not exist reads like one without a match.
    EXPECT_EQ(
        OutputFileSearch::findOutputFile(homePath(QStringLiteral("absent")), QStringLiteral("abc")),
        std::nullopt);
}

TEST_F(OutputFileSearchTest, PartialFilesAreTheEnginesLeftoversOfThatNameOnly)
{
    const QString base = QStringLiteral("m - t [abc] (2024-01-01)");
    // Three of the nine files must stay out of the result: the finished .mp4, the partial file of
    // the other id abd, and the .crvt_tmp.mp4 file, although that one begins with the same base
    // name.
    const QString folder =
        library({base + QStringLiteral(".mp4"), base + QStringLiteral(".mp4.part"), base + QStringLiteral(".f137.mp4"), base + QStringLiteral(".f140.m4a.part"),
                 base + QStringLiteral(".temp.mp4"), base + QStringLiteral(".mp4.ytdl"), base + QStringLiteral(".mp4.part-Frag3"),
                 QStringLiteral("m - t [abd] (2024-01-01).mp4.part"), base + QStringLiteral(".mp4.crvt_tmp.mp4")});
    QStringList found = OutputFileSearch::partialFiles(folder, base);
    // Both lists are sorted, so the test does not depend on the order in which the folder is read.
    found.sort();
    QStringList expected{base + QStringLiteral(".f137.mp4"),       base + QStringLiteral(".f140.m4a.part"), base + QStringLiteral(".mp4.part"),
                         base + QStringLiteral(".mp4.part-Frag3"), base + QStringLiteral(".mp4.ytdl"),      base + QStringLiteral(".temp.mp4")};
    expected.sort();
    EXPECT_EQ(found, expected);
}
