#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Generated clips served over HTTP on 127.0.0.1 by Python's http.server, started on a free port
// and stopped with the object. Paths under /slow/ are served at about 10 KB/s.
class LocalMediaServer
{
public:
    LocalMediaServer();
    ~LocalMediaServer();

    // Generates a file with ffmpeg's lavfi sources into the served folder; false when ffmpeg fails.
    bool generate(const QString &name, const QStringList &encodeArguments, double seconds,
                  bool withVideo);
    // Starts the server; false when it does not report its port in time.
    bool start();

    QString url(const QString &path) const;
    QString servedPath(const QString &name) const { return m_folder.filePath(name); }

    // The H.264/AAC MP4, VP9/Opus WebM and AAC audio clips of two seconds.
    static QStringList h264Mp4() { return {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")}; }
    static QStringList vp9WebM() { return {QStringLiteral("-c:v"), QStringLiteral("libvpx-vp9"), QStringLiteral("-deadline"), QStringLiteral("realtime"), QStringLiteral("-c:a"), QStringLiteral("libopus")}; }
    static QStringList aacAudio() { return {QStringLiteral("-c:a"), QStringLiteral("aac")}; }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
    int m_port = 0;
};

// Runs a tool to its end with its standard output captured (tests may wait).
QByteArray runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr);
