#pragma once

#include "core/records/Library.h"
#include "ui/settings/LibraryPaneBackend.h"

#include <QStringList>

#include <atomic>
#include <memory>

// The pane's backend over a real library, counting what the pane asks of it: each write of the
// library folder (forwarded to the library) and each rescan (only counted).
class LibraryPaneSpy final : public LibraryPaneBackend
{
public:
    explicit LibraryPaneSpy(Library &library)
        : m_library(library)
    {
        connect(&library, &Library::folderChanged, this, &LibraryPaneBackend::folderChanged);
    }

    QString folder() const override { return m_library.folder(); }
    void setFolder(const QString &folder) override
    {
        foldersWritten.append(folder);
        m_library.setFolder(folder);
    }
    void requestScan() override { ++scansRequested; }
    Library &library() override { return m_library; }
    std::function<bool()> downloadRunning() const override
    {
        return [running = m_downloadRunning] { return running->load(); };
    }
    void setDownloadRunning(bool running) { m_downloadRunning->store(running); }

    QStringList foldersWritten;
    int scansRequested = 0;

private:
    Library &m_library;
    std::shared_ptr<std::atomic<bool>> m_downloadRunning = std::make_shared<std::atomic<bool>>(false);
};
