#pragma once

// The download log the benchmarks read: written once per run into a temporary home.

#include "records/CSVLogger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <iterator>

// A realistic mix: a few hundred creators on a dozen sites, titles with commas, quotes and text
// beyond ASCII, upload dates over ten years, labels on two rows in three, a checksum per file.
inline void writeBenchLog(const QString &path, int rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n');
    const char *const sites[] = {
        "www.youtube.com/watch?v=", "www.tiktok.com/@maker/video/", "vimeo.com/", "x.com/someone/status/",
        "www.instagram.com/reel/", "www.reddit.com/r/videos/comments/", "www.bbc.co.uk/news/av/",
        "edition.cnn.com/videos/", "www.facebook.com/watch/?v=", "soundcloud.com/artist/",
        "www.twitch.tv/videos/", "archive.org/details/",
    };
    const QString accents[] = {QString(), QStringLiteral(" café"), QStringLiteral(" Zürich 🌊"),
                               QStringLiteral(" 北京"), QStringLiteral(" naïve – piece")};
    for (int i = 0; i < rows; ++i) {
        const int creator = i % 500;
        const QString id = QStringLiteral("id%1x%2").arg(i, 7, 10, QLatin1Char('0')).arg(i % 97);
        const QString title = QStringLiteral("Clip %1, \"take\" %2 at the harbour%3")
                                  .arg(i)
                                  .arg(i % 13)
                                  .arg(accents[i % 5]);
        const QString uploaded = QStringLiteral("20%1-%2-%3")
                                     .arg(15 + (i / 7) % 11)
                                     .arg(1 + (i / 3) % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const QStringList values{
            QStringLiteral("2026-%1-%2 10:%3")
                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("maker%1").arg(creator),
            QStringLiteral("Maker %1%2").arg(creator).arg(accents[creator % 5]),
            title,
            QStringLiteral("https://") + QLatin1String(sites[i % std::size(sites)]) + id,
            uploaded,
            id,
            QStringLiteral("maker%1 - Clip %2 [%3] (%4).mp4").arg(creator).arg(i).arg(id, uploaded),
            i % 3 ? QStringLiteral("project %1").arg(i % 7) : QString(),
            QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex()),
        };
        file.write(CSVLogger::formatRow(values).toUtf8() + '\n');
    }
}
