#pragma once

#include "records/Library.h"
#include "settings/LibraryPaneBackend.h"

#include <QStringList>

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
    QString logPath() const override { return m_library.logPath(); }
    void setFolder(const QString &folder) override
    {
        foldersWritten.append(folder);
        m_library.setFolder(folder);
    }
    void requestScan() override { ++scansRequested; }
    Library &library() override { return m_library; }
    bool isDownloadRunning() const override { return downloadRunning; }

    QStringList foldersWritten;
    int scansRequested = 0;
    bool downloadRunning = false;

private:
    Library &m_library;
};
