#pragma once

// Tagged clips in a benchmark's library, as the analysis benchmarks need them: copies of one
// generated clip, each carrying the provenance tag of its own page, logged under the name the
// download gave them while the files themselves were renamed in an editor's project folder. So
// every file goes past the name rules to its tag. Also the timeline that uses them, in
// Premiere-style XML.

#include "core/records/Library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <optional>

inline bool runBenchFFmpeg(const QString &ffmpeg, const QStringList &arguments)
{
    QProcess process;
    process.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// `count` clips of 10 s in `library`, their page ids `idPrefix` and a two-digit number (11
// characters in all), and the library's log naming them; the files' paths, or nothing (said on
// standard error) when the media processor fails.
inline std::optional<QStringList> makeTaggedClips(const QString &ffmpeg, const QString &library, const QString &work,
                                                  int count, const QString &idPrefix)
{
    QDir().mkpath(library);
    const QString master = work + QStringLiteral("/master.mp4");
    if (!runBenchFFmpeg(ffmpeg, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc=size=640x360:rate=25:duration=10"), QStringLiteral("-pix_fmt"),
                                 QStringLiteral("yuv420p"), master})) {
        std::fprintf(stderr, "could not make the clip\n");
        return std::nullopt;
    }
    QByteArray log = "download_date,username,display_name,title,url,upload_date,video_id,filename,project_tag,sha256\n";
    QStringList files;
    for (int n = 0; n < count; ++n) {
        const QString id = idPrefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        const QString path = library + QStringLiteral("/harbour take %1.mp4").arg(n);
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
        log += QStringLiteral("2024-03-01 10:00,maker,Maker,Take %1,%2,20240301,%3,\"@maker - Take %1 [%3].mp4\",bench,\n")
                   .arg(n)
                   .arg(url, id)
                   .toUtf8();
        if (!runBenchFFmpeg(ffmpeg, {QStringLiteral("-i"), master, QStringLiteral("-c"), QStringLiteral("copy"),
                                     QStringLiteral("-metadata"), QStringLiteral("comment=crvt-src:") + url, path})) {
            std::fprintf(stderr, "could not tag a copy\n");
            return std::nullopt;
        }
        files << path;
    }
    QFile logFile(Library::logPathIn(library));
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    if (!logFile.open(QIODevice::WriteOnly) || logFile.write(log) != log.size())
        return std::nullopt;
    return files;
}

// One clip item of `frames` frames at `start`, its file given whole (name and address) under its
// own id.
inline QString benchClipItem(int n, int start, int frames, const QString &path)
{
    return QStringLiteral("<clipitem id=\"c%1\"><name>take</name><start>%2</start><end>%3</end><in>0</in><out>%4</out>"
                          "<file id=\"f%1\"><name>%5</name><pathurl>file://localhost%6</pathurl></file></clipitem>\n")
        .arg(n)
        .arg(start)
        .arg(start + frames)
        .arg(frames)
        .arg(QFileInfo(path).fileName(), QString(path).replace(u' ', QStringLiteral("%20")));
}

// The timeline of the clip items at `path`, at 25 frames a second.
inline bool writeBenchTimeline(const QString &path, const QString &items)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xmeml version=\"5\"><sequence><rate><timebase>25"
                                            "</timebase></rate><media><video><track>\n") + items
                             + QStringLiteral("</track></video></media></sequence></xmeml>\n"))
                                .toUtf8();
    return file.write(text) == text.size();
}
