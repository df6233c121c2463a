#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Library;
class LibraryWatcher;

// What the library pane's presenter asks of the library: the folder in force, the one writer of
// the library folder and a rescan of the folder. An interface, so that tests can watch what the
// pane asks for. GUI thread; owned by whoever builds the pane.
class LibraryPaneBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString folder() const = 0;
    // Makes `folder` the library; empty returns to the default folder.
    virtual void setFolder(const QString &folder) = 0;
    // One rescan of the library folder; returns at once, the results come later.
    virtual void requestScan() = 0;
    // The library itself, for the moves, merges and rebuild that run on a worker.
    virtual Library &library() = 0;
    // Whether a download (queue item or image) is running; a move waits for none. The function
    // is safe from any thread: the move asks it again on its worker, under the log's lock.
    virtual std::function<bool()> downloadRunning() const { return {}; }

Q_SIGNALS:
    void folderChanged();
};

// The backend over the application's library and its watcher.
class LibraryServicesBackend final : public LibraryPaneBackend
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryServicesBackend)

public:
    LibraryServicesBackend(Library &library, LibraryWatcher &watcher, QObject *parent = nullptr);

    QString folder() const override;
    void setFolder(const QString &folder) override;
    void requestScan() override;
    Library &library() override { return m_library; }
    std::function<bool()> downloadRunning() const override { return m_downloadRunning; }
    // The application's answer to whether a download runs; none means never.
    void setDownloadRunning(std::function<bool()> running) { m_downloadRunning = std::move(running); }

private:
    Library &m_library;
    LibraryWatcher &m_watcher;
    std::function<bool()> m_downloadRunning;
};
