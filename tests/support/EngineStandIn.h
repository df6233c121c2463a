#pragma once

#include "core/tools/BinaryManager.h"
#include "core/tools/ToolLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// Stand-ins for the download engine in a test's temporary home.
namespace EngineStandIn {

// What a stand-in engine writes before its arguments: the proxy its environment names for ftp
// (the egress proxy sets every scheme's) and whether a user's "no_proxy" reached it.
inline const QByteArray recordProxy = "printf '%s\\n' \"proxy=$ftp_proxy no_proxy=${no_proxy-unset}\"; ";

// A shell script at the system engine's place under `sysroot` (the locator's system root): it
// writes the proxy it was given and its arguments, one a line, to `argumentsFile`, then runs
// `script`.
inline void plant(const QString &sysroot, const QString &argumentsFile, const QByteArray &script)
{
    const QString path = sysroot + QStringLiteral("/usr/bin/yt-dlp");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n{ " + recordProxy + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
               + QFile::encodeName(argumentsFile) + "\"\n" + script);
    file.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// The arguments of an engine run that the stand-in recorded (recordProxy first), which every run
// bound by the local-address refusal makes through the egress proxy alone; an empty list when the
// proxy is missing or a proxy exception of the user's reached the engine.
inline QStringList withoutProxy(const QStringList &recorded)
{
    const QString first = recorded.value(0);
    const bool proxied = first.startsWith(QLatin1String("proxy=http://127.0.0.1:"))
                         && first.endsWith(QLatin1String(" no_proxy=unset"));
    EXPECT_TRUE(proxied) << "the run did not go through the egress proxy alone: " << first.toStdString();
    return proxied ? recorded.mid(1) : QStringList();
}

// The tool folder's own engine running `script`, changed after its hash was pinned.
inline void plantTamperedManagedCopy(const QByteArray &script)
{
    const QString managed = BinaryManager::managedYtdlpPath();
    QDir().mkpath(QFileInfo(managed).absolutePath());
    QFile file(managed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script);
    file.close();
    QFile::setPermissions(managed, QFile::permissions(managed) | QFileDevice::ExeOwner);
    ToolLocator::storeHash(QStringLiteral("yt-dlp"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("# changed after pinning\n");
}

} // namespace EngineStandIn
