#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWaitCondition>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QThread;

// Writes the changes made to one INI settings file on a thread of its own, so that the disk sync
// of each write (QSettings syncs the file it replaces) never holds up the thread that made the
// change. Changes handed over in the same moment land in one write; QSettings does the writing,
// so the file reads back exactly as QSettings would give it, keeps the keys it was not told
// about, is replaced atomically and keeps the private mode it is given here.
//
// Safe to call from any thread. The destructor writes what is still pending before it returns.
// In a child forked from the process that made it (the writer's thread is not there, and a lock
// may have been held by it at the fork), changes are dropped: the child writes nothing.
class SettingsWriter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsWriter)

public:
    // Makes the file (and its folder) if missing and narrows it to its owner before anything is
    // written, as it names the user's folders and choices.
    explicit SettingsWriter(const QString &path);
    ~SettingsWriter() override;

    // Absolute, as QSettings gives it.
    QString fileName() const { return m_path; }

    // Every value the file holds now, as QSettings reads it, read on the calling thread.
    static QVariantMap read(const QString &path);

    void set(const QString &name, const QVariant &value);
    void remove(const QString &name);
    // Returns once every change handed over before the call is written (or its write failed).
    void sync();

Q_SIGNALS:
    // From the writer's thread, after each write: `ok` is false when the file could not be written
    // (the changes stay in the writer and go with its next write).
    void written(bool ok);

private:
    // A value to store, or nothing for a removal.
    using Change = std::pair<QString, std::optional<QVariant>>;

    void hand(Change change);
    bool forkedAway() const;
    void run();
    // Around a fork by any thread: every writer waits, holding its lock, until it is between
    // writes, so that no lock its write takes inside Qt (the settings file's, an event queue's)
    // is held in the child by a thread the child does not have.
    static void holdForFork();
    static void releaseAfterFork();

    const QString m_path;
    const qint64 m_process;
    QThread *m_thread = nullptr;

    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    std::vector<Change> m_pending;
    quint64 m_handed = 0;
    quint64 m_written = 0;
    bool m_hurry = false;
    bool m_stopping = false;
    // The thread is inside a write, the lock let go; or not yet waiting for its first change
    // (starting, it makes Qt's own records of the thread).
    bool m_writing = true;
};
