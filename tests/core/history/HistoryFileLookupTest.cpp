#include "history/HistoryFileLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HistoryFileLookupTest, FindsTheFileInTheLibraryFolder)
{
    QTemporaryDir root;
    const QString library = root.filePath(QStringLiteral("library"));
    QDir().mkpath(library);
    for (const char *name : {"clip.mp4", "its name.mp4", "other [abc123].mp4", "twin's.mp4", "twins.mp4",
                             "_proxies/deep_proxy_draft.mp4"}) {
        QDir(library).mkpath(QFileInfo(QDir(library).filePath(QLatin1String(name))).path());
        QFile file(QDir(library).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile outside(root.filePath(QStringLiteral("outside.mp4")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    QFile::link(QDir(library).filePath(QStringLiteral("gone.mp4")), QDir(library).filePath(QStringLiteral("broken.mp4")));

    struct Case
    {
        const char *filename;
        const char *videoId;
        const char *expected; // relative to the library, "" for nothing
    };
    const Case cases[] = {
        {"clip.mp4", "", "clip.mp4"},
        {"it's name.mp4", "", "its name.mp4"},
        {"renamed.mp4", "abc123", "other [abc123].mp4"},
        {"missing.mp4", "", ""},
        {"missing.mp4", "zzz", ""},
        {"broken.mp4", "", "broken.mp4"},
        {"", "", ""},
        {"..", "", ""},
        {"../outside.mp4", "", ""},
        {"a/b", "", ""},
        {"..", "abc123", "other [abc123].mp4"},
        {"twin's.mp4", "", "twin's.mp4"},             // the exact name wins over its twin
        {"nothing.mp4", "proxies", "_proxies"},       // any top-level item, a folder too
        {"nothing.mp4", "deep", ""},                  // nothing below the top level
    };
    for (const Case &c : cases) {
        HistoryEntry entry;
        entry.filename = QLatin1String(c.filename);
        entry.videoId = QLatin1String(c.videoId);
        const auto found = HistoryFileLookup::findFile(entry, library);
        if (*c.expected == '\0')
            EXPECT_FALSE(found) << c.filename << " " << found.value_or(QString()).toStdString();
        else
            EXPECT_EQ(found.value_or(QString()), QDir(library).filePath(QLatin1String(c.expected))) << c.filename;
    }

    HistoryEntry entry;
    entry.filename = QStringLiteral("clip.mp4");
    entry.videoId = QStringLiteral("clip");
    EXPECT_FALSE(HistoryFileLookup::findFile(entry, root.filePath(QStringLiteral("no such library"))));
}
