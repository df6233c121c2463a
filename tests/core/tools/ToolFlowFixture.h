#pragma once

#include "WaitFor.h"
#include "LocalHttpsServer.h"
#include "TempHome.h"

#include "core/base/Defaults.h"
#include "core/base/Endpoints.h"
#include "core/base/Paths.h"
#include "core/records/Library.h"
#include "core/tools/FileDigest.h"
#include "core/tools/ToolInstallFlow.h"
#include "core/tools/ToolLocator.h"
#include "core/tools/VettedDownloadSession.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

// A temporary home, an HTTPS release server on 127.0.0.1 standing in for the code host, and a
// system root with no tools, so every test sees only the tools it puts in place. The flows are
// made as the application makes them: over a locator (the fixture's) and the library folder.
class ToolFlowTest : public TempHomeTest
{
protected:
    static inline const QString kEnginePath = QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/yt-dlp_linux");
    static inline const QString kEngineSumsPath = QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS");
    static inline const QString kEngineApiPath = QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest");
    static inline const QString kFFmpegApiPath = QStringLiteral("/repos/Pellowick/ffmpeg-linux-builds/releases/latest");
    static inline const QString kFFmpegPath = QStringLiteral("/assets/ffmpeg");
    static inline const QString kFFmpegSumPath = QStringLiteral("/assets/ffmpeg.sha256");

    void SetUp() override
    {
        TempHomeTest::SetUp();
        m_server = std::make_unique<LocalHttpsServer>();
        ASSERT_TRUE(m_server->isRunning()) << m_server->error().toStdString();
        pointEndpointsAt(m_server->url());
        VettedDownloadSession::shared().setSslConfiguration(m_server->trustingConfiguration());
        m_locator.setSystemRoot(homePath(QStringLiteral("sysroot")));
    }

    void TearDown() override
    {
        VettedDownloadSession::shared().setSslConfiguration(std::nullopt);
        Endpoints::clearOverrides();
        m_server.reset();
        TempHomeTest::TearDown();
    }

    static void pointEndpointsAt(const QUrl &base)
    {
        Endpoints::setOverride(Endpoint::CodeHostWeb, base);
        Endpoints::setOverride(Endpoint::CodeHostApi, base);
    }

    // A stand-in tool: a shell script that prints what a real one prints for its version.
    static QByteArray engineScript(const QString &version)
    {
        return QStringLiteral("#!/bin/sh\necho %1\n").arg(version).toUtf8();
    }
    static QByteArray ffmpegScript(const QString &version)
    {
        return QStringLiteral("#!/bin/sh\necho 'ffmpeg version %1 Copyright (c) 2000-2024 the FFmpeg developers'\n")
            .arg(version)
            .toUtf8();
    }

    // Publishes an engine release: the binary, its checksum list and the release's tag.
    void publishEngine(const QString &version)
    {
        const QByteArray binary = engineScript(version);
        m_server->setFile(kEnginePath, binary);
        m_server->setFile(kEngineSumsPath, FileDigest::sha256Hex(QByteArray("other")).toUtf8() + "  yt-dlp\n"
                                               + FileDigest::sha256Hex(binary).toUtf8() + "  yt-dlp_linux\n");
        m_server->setFile(kEngineApiPath, QJsonDocument(QJsonObject{{QStringLiteral("tag_name"), version}}).toJson());
    }

    // Publishes a media-processor release with the tag "v" + version and both assets.
    void publishFFmpeg(const QString &version)
    {
        const QByteArray binary = ffmpegScript(version);
        m_server->setFile(kFFmpegPath, binary);
        m_server->setFile(kFFmpegSumPath, FileDigest::sha256Hex(binary).toUtf8() + "\n");
        setFFmpegRelease(QStringLiteral("v") + version, {QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg.sha256")});
    }

    void setFFmpegRelease(const QString &tag, const QStringList &assetNames)
    {
        QJsonArray assets;
        for (const QString &name : assetNames)
            assets.append(QJsonObject{{QStringLiteral("name"), name},
                                      {QStringLiteral("browser_download_url"),
                                       m_server->url(QStringLiteral("/assets/") + name).toString()}});
        m_server->setFile(kFFmpegApiPath, QJsonDocument(QJsonObject{{QStringLiteral("tag_name"), tag},
                                                                    {QStringLiteral("assets"), assets}})
                                              .toJson());
    }

    // Puts a tool in the tool folder with a cached version, as an earlier install left it.
    void installManaged(const QString &tool, const QByteArray &contents, const QString &cachedVersion)
    {
        const QString path = ToolLocator::binDir() + QLatin1Char('/') + tool;
        writeFile(path, contents);
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        if (!cachedVersion.isEmpty())
            ToolLocator::cacheVersion(settings(), cachedVersion, tool);
    }

    // Both releases published and both tools already in the tool folder with cached versions.
    void prepareUpdate(const QString &publishedEngine, const QString &publishedFFmpeg, const QByteArray &installedEngine,
                       const QString &cachedEngine, const QByteArray &installedFFmpeg, const QString &cachedFFmpeg)
    {
        publishEngine(publishedEngine);
        publishFFmpeg(publishedFFmpeg);
        installManaged(QStringLiteral("yt-dlp"), installedEngine, cachedEngine);
        installManaged(QStringLiteral("ffmpeg"), installedFFmpeg, cachedFFmpeg);
    }

    static QStringList runFlow(ToolInstallFlow &manager)
    {
        QFuture<void> flow = manager.installOrUpdate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return flow.isFinished(); }, kEventLimitMs));
        EXPECT_FALSE(manager.isInstalling());
        EXPECT_TRUE(manager.showUpdateResult());
        return manager.updateLog();
    }

    static bool isMode0755(const QString &path)
    {
        const QFileDevice::Permissions expected = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
        const QFileDevice::Permissions mask = expected | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        return (QFile::permissions(path) & mask) == expected;
    }

    bool requested(const QString &path) const { return m_server->requests().contains(path); }

    std::unique_ptr<LocalHttpsServer> m_server;
    ToolLocator m_locator;
    const ToolInstallFlow::LibraryFolder m_libraryFolder = [this] { return library().folder(); };
};
