#pragma once

#include "core/tools/BinaryManager.h"
#include "core/tools/ToolLocator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// Stand-ins for the download engine in a test's temporary home.
namespace EngineStandIn {

// A shell script at the system engine's place under `sysroot` (the locator's system root): it
// writes its arguments, one a line, to `argumentsFile`, then runs `script`.
inline void plant(const QString &sysroot, const QString &argumentsFile, const QByteArray &script)
{
    const QString path = sysroot + QStringLiteral("/usr/bin/yt-dlp");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(argumentsFile)
               + "\"\n" + script);
    file.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// The arguments an engine run was given after the egress proxy's "--proxy" and its address, which
// every run bound by the local-address refusal starts with; an empty list when they are missing.
inline QStringList withoutProxy(const QStringList &arguments)
{
    const bool proxied = arguments.size() >= 2 && arguments.at(0) == QLatin1String("--proxy")
                         && arguments.at(1).startsWith(QLatin1String("http://127.0.0.1:"));
    EXPECT_TRUE(proxied) << "the run did not go through the egress proxy";
    return proxied ? arguments.mid(2) : QStringList();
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
    ToolLocator::storeHash("yt-dlp");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("# changed after pinning\n");
}

} // namespace EngineStandIn
