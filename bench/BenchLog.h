#pragma once

// The download log the benchmarks read: written once per run into a temporary home.

#include "core/records/CSVLogger.h"

#include <QCryptographicHash>
#include <QtGlobal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <iterator>
#include <random>

// The rows of a benchmark's log: CORVANTIS_BENCH_ROWS when it is set (10,000, 100,000 and
// 1,000,000 give the figures side by side at each size), else the benchmark's own count.
inline int benchRows(int fallback)
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("CORVANTIS_BENCH_ROWS", &ok);
    return ok && rows > 0 ? rows : fallback;
}

// A log as a real library grows it, so that no reader is flattered by repetition that a real one
// would not have: rows in the order they were downloaded over six years (a distinct minute for
// nearly every row); thousands of creators (6,000, a few prolific and a long tail) and of project
// labels (2,500 on two rows in three, some used often, most a few times); upload dates spread
// over fifteen years before each download; a dozen big sites for most rows and 400 smaller hosts
// for the rest; ids in each site's own form, with adopted files keyed by a UUID; titles from a
// word list with commas, quotes and text beyond ASCII; a checksum per file; and one row in a
// hundred logged again for a file already logged (a re-download), which the history folds.
// The same seed gives the same file every run.
inline void writeBenchLog(const QString &path, int rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(CSVLogger::header.data(), CSVLogger::header.size()) + '\n');

    std::mt19937_64 random(20260515);
    const auto uniform = [&random](int n) { return int(random() % quint64(n)); };
    // A skewed pick among n: low numbers often, the tail now and then.
    const auto skewed = [&random](int n) {
        const double u = double(random() >> 11) / double(1ULL << 53);
        return std::min(n - 1, int(n * u * u * u));
    };
    const char *const sites[] = {
        "www.youtube.com/watch?v=", "www.tiktok.com/@%2/video/", "vimeo.com/", "x.com/%2/status/",
        "www.instagram.com/reel/", "www.reddit.com/r/videos/comments/", "www.bbc.co.uk/news/av/",
        "edition.cnn.com/videos/", "www.facebook.com/watch/?v=", "soundcloud.com/%2/",
        "www.twitch.tv/videos/", "archive.org/details/",
    };
    const char *const tlds[] = {"com", "org", "net", "co.uk", "de", "fr", "io", "news"};
    const QString words[] = {
        QStringLiteral("harbour"), QStringLiteral("night"), QStringLiteral("café"), QStringLiteral("storm"),
        QStringLiteral("Zürich"), QStringLiteral("interview"), QStringLiteral("北京"), QStringLiteral("drone"),
        QStringLiteral("\"live\""), QStringLiteral("naïve"), QStringLiteral("rally,"), QStringLiteral("🌊"),
        QStringLiteral("archive"), QStringLiteral("timelapse"), QStringLiteral("press"), QStringLiteral("market"),
        QStringLiteral("river"), QStringLiteral("crowd"), QStringLiteral("– part"), QStringLiteral("speech"),
    };
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    const QDateTime firstDownload(QDate(2020, 3, 1), QTime(8, 0), Qt::UTC);
    const qint64 minutesSpan = 6LL * 365 * 24 * 60;
    QStringList filenames;
    filenames.reserve(rows);

    for (int i = 0; i < rows; ++i) {
        const QDateTime downloaded = firstDownload.addSecs(60 * (minutesSpan * i / rows + uniform(50)));
        const QDate uploaded = downloaded.date().addDays(-uniform(15 * 365));
        const int creator = skewed(6000);
        const QString handle = QStringLiteral("maker%1").arg(creator);
        const QString displayName = QStringLiteral("Maker %1%2").arg(creator).arg(creator % 5 ? QString() : QStringLiteral(" Ø"));

        int site = uniform(10);
        QString url;
        QString id;
        if (site < 9) {
            site = skewed(int(std::size(sites)));
            if (site == 0) {
                for (int k = 0; k < 11; ++k)
                    id += alphabet.at(uniform(64));
            } else {
                id = QString::number(1000000000ULL + random() % 9000000000ULL);
            }
            url = QStringLiteral("https://") + QString::fromLatin1(sites[site]).replace(QStringLiteral("%2"), handle) + id;
        } else {
            id = QString::number(random() % 100000000ULL);
            url = QStringLiteral("https://www.outlet%1.%2/video/%3").arg(uniform(400)).arg(QLatin1String(tlds[uniform(8)])).arg(id);
        }
        if (uniform(50) == 0) { // an adopted file
            id = QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces);
            url = QString();
        }

        QString title;
        const int wordCount = 2 + uniform(7);
        for (int k = 0; k < wordCount; ++k)
            title += (k ? QStringLiteral(" ") : QString()) + words[uniform(int(std::size(words)))];
        title += QStringLiteral(" %1").arg(uniform(1000));

        QString filename = QStringLiteral("%1 - %2 [%3] (%4).mp4").arg(handle, title.left(30), id.left(11), uploaded.toString(Qt::ISODate));
        if (i > 100 && uniform(100) == 0)
            filename = filenames.at(uniform(int(filenames.size()))); // logged again
        filenames.append(filename);

        const QStringList values{
            downloaded.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            handle,
            displayName,
            title,
            url,
            uploaded.toString(Qt::ISODate),
            id,
            filename,
            uniform(3) ? QStringLiteral("project %1").arg(skewed(2500)) : QString(),
            QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(quint64(random())), QCryptographicHash::Sha256).toHex()),
        };
        file.write(CSVLogger::formatRow(LoggedRow::fromFields(values)).toUtf8() + '\n');
    }
}

inline QByteArray benchReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool benchWriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
