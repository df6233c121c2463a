/*
 * Makes test clips with ffmpeg and serves them from a Python child process on the loopback
 * interface. The clips go into a temporary folder whose path is handed to the script, and the
 * script answers with the port it listens on. start() keeps that port and url() builds on it, so
 * addresses are usable only once start() has returned true.
 */
#include "LocalMediaServer.h"
#include "WaitFor.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString serverScript()
{
    // __FILE__ is relative to the build folder, and CTest runs from one below it: the fixtures
    // folder's absolute path names the tests folder wherever the test starts.
    return QDir(TestPaths::fixtures() + QStringLiteral("/../e2e")).absoluteFilePath(QStringLiteral("serve_media.py"));
}

} // namespace

QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode)
{
    QProcess process;
    // Keeps the tool's error output out of the bytes that are returned.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    process.waitForFinished(120000);
    // A crashed tool has no exit code of its own, so -1 keeps it from passing as a success.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

LocalMediaServer::LocalMediaServer() = default;

LocalMediaServer::~LocalMediaServer()
{
    // The process is asked to end first and killed after five seconds; the last wait lets the kill
    // take effect. This runs before the members are destroyed, so the server is stopped before its
    // folder is removed.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(kEventLimitMs);
    }
}

bool LocalMediaServer::generate(const QString &name, const QStringList &encodeArguments,
                                double seconds, bool withVideo)
{
    const QString duration = QString::number(seconds);
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y")};
    if (withVideo)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << QStringLiteral("testsrc=size=320x240:rate=25:duration=") + duration;
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << QStringLiteral("sine=frequency=440:duration=") + duration;
    // ffmpeg applies options to the next file named, so the encode arguments must follow the
    // inputs and come before the output path.
    arguments << encodeArguments << QStringLiteral("-shortest") << m_folder.filePath(name);
    int exitCode = -1;
    runTool(QStringLiteral("/usr/bin/ffmpeg"), arguments, &exitCode);
    // A missing file has size 0 here, so an output that was never written fails like an empty one.
    return exitCode == 0 && QFileInfo(m_folder.filePath(name)).size() > 0;
}

bool LocalMediaServer::start()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return false;
    m_server.start(python, {serverScript(), m_folder.path()});
    // The script's first output is its port line, so its arrival also tells that the script is
    // running. Text that is not a number becomes 0 and makes start() return false.
    if (!m_server.waitForReadyRead(kEventLimitMs))
        return false;
    m_port = m_server.readLine().trimmed().toInt();
    return m_port > 0;
}

QString LocalMediaServer::url(const QString &path) const
{
    // The slash is already in the pattern, so paths are given without one, as in "clip.mp4".
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}
