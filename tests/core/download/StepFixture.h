#pragma once

#include "QStringPrinter.h"
#include "TempHome.h"

#include "core/base/DiagnosticsManager.h"
#include "core/download/ItemChange.h"
#include "core/download/StepContext.h"
#include "core/records/QueueItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QList>
#include <QProcess>
#include <QTest>

#include <memory>

// A pipeline step's surroundings: a diagnostics operation of its own, an item that takes every
// change the step reports, a switch that makes the item stop being current, and small tools
// (shell scripts standing in for the engine or the media processor, generated media clips).
class StepTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_operation = DiagnosticsManager::shared().beginOperation(DiagnosticsCategory::Download,
                                                                  QStringLiteral("download item"));
    }

    StepContext context()
    {
        StepContext context;
        context.operation = m_operation;
        context.isCurrent = [this] { return m_current; };
        context.changeItem = [this](const ItemChange &change) {
            m_changes.append(change);
            change.applyTo(m_item);
        };
        return context;
    }

    template <typename T> T settle(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 120000));
        return future.result();
    }

    // The operation's events after its "started", oldest first.
    QList<DiagnosticsEventMemory> events() const
    {
        DiagnosticsManager::shared().flush();
        QList<DiagnosticsEventMemory> mine;
        for (const DiagnosticsEventMemory &event : DiagnosticsManager::shared().recentEvents()) {
            if (event.persisted.operationID == m_operation->id()
                && !event.persisted.message.endsWith(QLatin1String(" started")))
                mine.append(event);
        }
        return mine;
    }

    QStringList eventMessages() const
    {
        QStringList messages;
        for (const DiagnosticsEventMemory &event : events())
            messages << event.persisted.message;
        return messages;
    }

    // An executable /bin/sh script below the temporary home.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = writeFile(QStringLiteral("tools/") + name, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    // A one-second clip made by the real media processor from its test sources, or an empty
    // text when it could not be made.
    static QString makeClip(const QString &path, const QStringList &encoding)
    {
        QStringList arguments{QStringLiteral("-v"),
                              QStringLiteral("error"),
                              QStringLiteral("-y"),
                              QStringLiteral("-f"),
                              QStringLiteral("lavfi"),
                              QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=64x48:rate=10"),
                              QStringLiteral("-f"),
                              QStringLiteral("lavfi"),
                              QStringLiteral("-i"),
                              QStringLiteral("sine=frequency=440"),
                              QStringLiteral("-t"),
                              QStringLiteral("1")};
        arguments << encoding << path;
        QDir().mkpath(QFileInfo(path).absolutePath());
        return QProcess::execute(QStringLiteral("/usr/bin/ffmpeg"), arguments) == 0 ? path
                                                                                    : QString();
    }
    static QStringList h264Mp4()
    {
        return {QStringLiteral("-c:v"),    QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), QStringLiteral("-c:a"),    QStringLiteral("aac")};
    }
    static QStringList vp9Webm()
    {
        return {QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-c:a"),
                QStringLiteral("libopus")};
    }
    static QStringList audioOnly()
    {
        return {QStringLiteral("-vn"), QStringLiteral("-c:a"), QStringLiteral("aac")};
    }

    // The stream facts and tags that ffprobe reports for a file, as one JSON text.
    static QString probe(const QString &path)
    {
        QProcess ffprobe;
        ffprobe.start(
            QStringLiteral("/usr/bin/ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,codec_tag_string:format_tags=comment,description"),
             QStringLiteral("-of"), QStringLiteral("json"), path});
        ffprobe.waitForFinished(60000);
        return QString::fromUtf8(ffprobe.readAllStandardOutput());
    }

    std::shared_ptr<DiagnosticsOperationHandle> m_operation;
    bool m_current = true;
    QueueItem m_item;
    QList<ItemChange> m_changes;
};
