#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// An HTTPS server on 127.0.0.1 for tests: python3's http.server wrapped in TLS with a certificate
// made for it by `openssl req`. Only a QSslConfiguration from trustingConfiguration() trusts it.
// Routes can change while it runs; every request's path is recorded.
class LocalHttpsServer
{
public:
    LocalHttpsServer();
    ~LocalHttpsServer();

    // False when python3 or openssl is missing or the server did not come up; error() says why.
    bool isRunning() const { return m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QUrl url(const QString &path = {}) const;

    void setFile(const QString &path, const QByteArray &body, int status = 200);
    void setRedirect(const QString &path, const QString &location, int status = 302);
    void remove(const QString &path);

    // The paths requested so far, oldest first.
    QStringList requests() const;

    QSslConfiguration trustingConfiguration() const;

private:
    void writeRoutes();

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QSslCertificate m_certificate;
    struct Route
    {
        int status = 200;
        QString bodyFile;
        QString location;
    };
    QMap<QString, Route> m_routes;
    int m_bodies = 0;
};
