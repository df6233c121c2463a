#include "core/base/SettingsWriter.h"

#include "core/base/ErrorLogger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <mutex>

#include <pthread.h>
#include <unistd.h>

namespace {

// How long the writer gathers changes after the first of a write: a window, a pane or a start-up
// step sets several values in a row, and they go to the disk together. A crash loses at most the
// changes of this moment, as with Qt's own write on the next turn of the event loop.
constexpr int settingsGatherMs = 10;

void makeSettingsFilePrivate(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.close();
    // QSettings' atomic replace keeps the mode of the file it replaces.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The writers of this process, for the fork handlers.
std::mutex &writersLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<SettingsWriter *> &writers()
{
    static std::vector<SettingsWriter *> all;
    return all;
}

} // namespace

void SettingsWriter::holdForFork()
{
    writersLock().lock();
    for (SettingsWriter *writer : writers()) {
        writer->m_mutex.lock();
        while (writer->m_writing)
            writer->m_done.wait(&writer->m_mutex);
    }
}

void SettingsWriter::releaseAfterFork()
{
    // In the child too: the locks were taken by the thread that forked, which is the child's own.
    for (SettingsWriter *writer : writers())
        writer->m_mutex.unlock();
    writersLock().unlock();
}

SettingsWriter::SettingsWriter(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath()) // as QSettings names it
    , m_process(::getpid())
{
    makeSettingsFilePrivate(m_path);
    static std::once_flag handlers;
    std::call_once(handlers, [] { ::pthread_atfork(holdForFork, releaseAfterFork, releaseAfterFork); });
    {
        const std::lock_guard registered(writersLock());
        writers().push_back(this);
    }
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("SettingsWriter"));
    // Not waited for: until the thread waits for its first change it counts as writing, so a fork
    // meanwhile waits for it in holdForFork, and the changes handed to it meanwhile wait in line.
    m_thread->start();
}

SettingsWriter::~SettingsWriter()
{
    if (forkedAway())
        return; // the thread object stays: waiting for a thread that is not there never ends
    {
        const std::lock_guard registered(writersLock());
        writers().erase(std::remove(writers().begin(), writers().end(), this), writers().end());
    }
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
}

QVariantMap SettingsWriter::read(const QString &path)
{
    const QSettings file(path, QSettings::IniFormat);
    QVariantMap values;
    for (const QString &name : file.allKeys())
        values.insert(name, file.value(name));
    return values;
}

void SettingsWriter::set(const QString &name, const QVariant &value)
{
    hand({name, value});
}

void SettingsWriter::remove(const QString &name)
{
    hand({name, std::nullopt});
}

bool SettingsWriter::forkedAway() const
{
    return ::getpid() != m_process;
}

void SettingsWriter::hand(Change change)
{
    if (forkedAway())
        return;
    QMutexLocker lock(&m_mutex);
    m_pending.push_back(std::move(change));
    ++m_handed;
    m_wake.wakeAll();
}

void SettingsWriter::sync()
{
    if (forkedAway())
        return;
    QMutexLocker lock(&m_mutex);
    const quint64 target = m_handed;
    if (m_written >= target)
        return;
    m_hurry = true;
    m_wake.wakeAll();
    while (m_written < target)
        m_done.wait(&m_mutex);
}

void SettingsWriter::run()
{
    QMutexLocker lock(&m_mutex);
    m_writing = false;
    m_done.wakeAll();
    for (;;) {
        while (m_pending.empty() && !m_stopping)
            m_wake.wait(&m_mutex);
        if (m_pending.empty())
            return;
        const QDeadlineTimer gathered(settingsGatherMs);
        while (!m_hurry && !m_stopping && m_wake.wait(&m_mutex, gathered)) {
        }
        m_hurry = false;
        const std::vector<Change> batch = std::exchange(m_pending, {});
        const quint64 upTo = m_handed;
        m_writing = true;
        lock.unlock();

        bool ok = false;
        {
            // A QSettings of its own per write, so that its status speaks of this write alone;
            // Qt keeps the file's parsed contents (and any change a failed write left) between them.
            QSettings file(m_path, QSettings::IniFormat);
            for (const auto &[name, value] : batch) {
                if (value)
                    file.setValue(name, *value);
                else
                    file.remove(name);
            }
            file.sync();
            ok = file.status() == QSettings::NoError;
        }
        if (!ok)
            ErrorLogger::log(QStringLiteral("the settings file could not be written; its changes go with the next write"),
                             m_path);
        Q_EMIT written(ok);

        lock.relock();
        m_writing = false;
        m_written = upTo;
        m_done.wakeAll();
    }
}
