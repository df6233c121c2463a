#include "core/base/ErrorLogger.h"

#include "core/base/DiagnosticsManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <cstdlib>

namespace {

void drainQueue();

// One worker thread, so entries land in call order and never interleave.
struct ErrorLogQueue : QThreadPool
{
    ErrorLogQueue()
    {
        setMaxThreadCount(1);
        setThreadPriority(QThread::LowestPriority);
        // Drain while the application object goes, before Qt's own globals do.
        qAddPostRoutine(drainQueue);
        // Where no application object goes, at exit.
        std::atexit(drainQueue);
    }
};

QThreadPool &queue()
{
    // Never destroyed, as no Qt object may outlive the application object; it drains while that
    // goes (and at exit), so the last entries still reach the file.
    static ErrorLogQueue *const pool = new ErrorLogQueue;
    return *pool;
}

void drainQueue()
{
    queue().waitForDone();
}

// The last `keep` pieces of the text split at line feeds, empty pieces included, so a file that
// ends with a line feed keeps keep - 1 lines and that final line feed.
QByteArray lastPieces(const QByteArray &text, int keep)
{
    QList<QByteArray> pieces = text.split('\n');
    if (pieces.size() > keep)
        pieces = pieces.mid(pieces.size() - keep);
    return pieces.join('\n');
}

void append(const QString &context, const QString &message)
{
    QString line = diagnosticsTimestamp();
    if (!context.isEmpty())
        line += QStringLiteral(" [") + context + QLatin1Char(']');
    line += QStringLiteral(": ") + message + QLatin1Char('\n');

    const QString path = ErrorLogger::logPath();
    if (DiagnosticsLogFile::isLargerThan(path, ErrorLogger::maxLogBytes)) {
        if (const auto text = DiagnosticsLogFile::read(path))
            DiagnosticsLogFile::replace(path, lastPieces(*text, ErrorLogger::piecesKeptByTrim));
    }
    DiagnosticsLogFile::append(path, line.toUtf8());
}

} // namespace

namespace ErrorLogger {

void log(const QString &message, const QString &context)
{
    if (context.isEmpty()) {
        DiagnosticsManager::shared().log(DiagnosticsLevel::Error, DiagnosticsCategory::Legacy, message);
    } else {
        const QMap<QString, QString> details{{QStringLiteral("context"), context}};
        DiagnosticsManager::shared().log(DiagnosticsLevel::Error, DiagnosticsCategory::Legacy,
                                         QLatin1Char('[') + context + QStringLiteral("] ") + message,
                                         details, details);
    }
    queue().start([context, message] { append(context, message); });
}

bool clear()
{
    const QString path = logPath();
    return QFile::remove(path) || !QFileInfo::exists(path);
}

QString logPath()
{
    return DiagnosticsLogFile::pathInAppData(QStringLiteral("error.log"));
}

void flush()
{
    queue().waitForDone();
}

} // namespace ErrorLogger
