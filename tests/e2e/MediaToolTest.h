#pragma once

#include "core/tools/BinaryManager.h"

#include "TempHome.h"
#include "WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// A temporary home and the real media processor, which makes the clips the tests work on; a test
// is skipped where none is installed. The helpers wait, as only the tests' own runs do.
class MediaToolTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ffmpeg = BinaryManager::resolvedFFmpegPath();
        if (ffmpeg.isEmpty())
            GTEST_SKIP() << "no media processor installed";
    }

    // Runs the media processor with `args` (lavfi sources and encoders) into `path`.
    QString generate(const QString &path, const QStringList &args)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QProcess process;
        process.start(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")}
                                  + args + QStringList{QStringLiteral("-y"), path});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return path;
    }

    static QStringList lavfi(const QString &source)
    {
        return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
    }

    // ffprobe's JSON on the file's format and streams.
    QJsonObject probe(const QString &path)
    {
        QProcess process;
        process.start(QFileInfo(ffmpeg).absolutePath() + QStringLiteral("/ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                       QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
        EXPECT_TRUE(process.waitForFinished(kEventLimitMs));
        return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    }

    QJsonObject formatTags(const QString &path)
    {
        return probe(path)[QStringLiteral("format")].toObject()[QStringLiteral("tags")].toObject();
    }

    template <typename T>
    static T await(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        if constexpr (!std::is_void_v<T>)
            return future.result();
    }

    QString ffmpeg;
};
