/*
 * Runs a Python HTTPS server as a child process and steers it through files in a temporary folder.
 * The constructor makes the certificate, writes the script and an initial route table, starts the
 * child and reads its port from the child's output. Later route changes rewrite the table, which
 * the child reads again for each request, and the child's log is read back to tell what was asked
 * for. A start-up step that fails sets the error text and leaves the port at 0.
 */
#include "LocalHttpsServer.h"
#include "WaitFor.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Serves the routes of routes.json (re-read on every request) and appends each path it is asked
// for to requests.log. Prints its port once it listens.
const char kServerScript[] = R"PY(
import http.server, json, os, ssl, sys

folder, cert, key = sys.argv[1], sys.argv[2], sys.argv[3]

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split('?')[0]
        with open(os.path.join(folder, 'requests.log'), 'a') as log:
            log.write(path + '\n')
        with open(os.path.join(folder, 'routes.json')) as f:
            routes = json.load(f)
        route = routes.get(path)
        if route is None:
            self.send_response(404)
            self.send_header('Content-Length', '9')
            self.end_headers()
            self.wfile.write(b'not found')
            return
        if route.get('location'):
            self.send_response(route['status'])
            self.send_header('Location', route['location'])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        with open(os.path.join(folder, route['body']), 'rb') as f:
            body = f.read()
        self.send_response(route['status'])
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

bool run(const QString &program, const QStringList &arguments, QString *error)
{
    // Both output channels are merged so that the error text holds whatever the program printed.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that cannot start, runs past the limit, crashes or exits with another code than 0
    // counts as failed.
    if (!process.waitForFinished(kEventLimitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

} // namespace

LocalHttpsServer::LocalHttpsServer()
    : m_dir(std::make_unique<QTemporaryDir>())
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (python.isEmpty() || openssl.isEmpty()) {
        m_error = QStringLiteral("python3 and openssl are needed");
        return;
    }
    const QString cert = m_dir->filePath(QStringLiteral("cert.pem"));
    const QString key = m_dir->filePath(QStringLiteral("key.pem"));
    // The certificate is self-signed and names the address as an IP entry, since clients check the
    // address they connect to against it. The key is left without a passphrase (-nodes), so that
    // Python can load it unattended.
    if (!run(openssl,
             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
              QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
              QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
              key, QStringLiteral("-out"), cert},
             &m_error))
        return;
    // Read back here because trustingConfiguration() hands this same certificate to the clients.
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(cert);
    if (certificates.isEmpty()) {
        m_error = QStringLiteral("the test certificate cannot be read");
        return;
    }
    m_certificate = certificates.first();

    const QString script = m_dir->filePath(QStringLiteral("server.py"));
    QFile scriptFile(script);
    scriptFile.open(QIODevice::WriteOnly);
    scriptFile.write(kServerScript);
    scriptFile.close();
    // Creates an empty log, so requests() has a file to read before the first request.
    QFile(m_dir->filePath(QStringLiteral("requests.log"))).open(QIODevice::WriteOnly);
    // Before the start, as the script opens routes.json for each request and has to find one.
    writeRoutes();

    // The child's errors go to the test's own error output; its standard output stays readable
    // here, for the port.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The order after the script is the one it reads from sys.argv: folder, certificate, key.
    m_process.start(python, {script, m_dir->path(), cert, key});
    // Generous: on a loaded machine, and under the sanitizers, the interpreter and its TLS set-up
    // can take well over ten seconds before the port is printed.
    if (!m_process.waitForStarted(60000) || !m_process.waitForReadyRead(60000)) {
        m_error = QStringLiteral("the test server did not start");
        return;
    }
    // Text that is no number converts to 0, which is the value for a server that is not running.
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    if (m_port == 0)
        m_error = QStringLiteral("the test server gave no port");
}

LocalHttpsServer::~LocalHttpsServer()
{
    // The script serves until it is killed. Waiting for its end here means that it no longer uses
    // the folder when m_dir, destroyed after this body, removes it.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kEventLimitMs);
    }
}

QUrl LocalHttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void LocalHttpsServer::setFile(const QString &path, const QByteArray &body, int status)
{
    // Each call writes a file of its own: setting a path twice makes body-1 and then body-2. The
    // new body is complete before the table names it, and a request that has already read the old
    // table still finds the old body.
    const QString name = QStringLiteral("body-%1").arg(++m_bodies);
    QFile file(m_dir->filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();
    m_routes.insert(path, {status, name, {}});
    writeRoutes();
}

void LocalHttpsServer::setRedirect(const QString &path, const QString &location, int status)
{
    m_routes.insert(path, {status, {}, location});
    writeRoutes();
}

void LocalHttpsServer::remove(const QString &path)
{
    m_routes.remove(path);
    writeRoutes();
}

void LocalHttpsServer::writeRoutes()
{
    QJsonObject routes;
    for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
        QJsonObject route{{QStringLiteral("status"), it->status}};
        // A route holds one of the two keys. The script looks for a location first and opens the
        // body file only when there is none.
        if (!it->location.isEmpty())
            route.insert(QStringLiteral("location"), it->location);
        else
            route.insert(QStringLiteral("body"), it->bodyFile);
        routes.insert(it.key(), route);
    }
    // Atomic, so a request never reads half a table.
    QSaveFile file(m_dir->filePath(QStringLiteral("routes.json")));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(routes).toJson());
    // The new table takes the place of the old one only here; until then the child reads the old
    // one.
    file.commit();
}

QStringList LocalHttpsServer::requests() const
{
    // The script logs a path before it looks for the route, so unknown paths are listed as well,
    // and without their queries. By the time a client has its answer, its path is in the file.
    QFile file(m_dir->filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QSslConfiguration LocalHttpsServer::trustingConfiguration() const
{
    // A copy of the default with one more authority; the default that other connections use stays
    // as it was.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(m_certificate);
    return configuration;
}
