/*
 * Passes the library pane's requests on to the application's Library and LibraryWatcher, keeping
 * no copy of the folder.
 */
#include "ui/settings/LibraryPaneBackend.h"

#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"

LibraryServicesBackend::LibraryServicesBackend(Library &library, LibraryWatcher &watcher, QObject *parent)
    : LibraryPaneBackend(parent)
    , m_library(library)
    , m_watcher(watcher)
{
    // Signal to signal, so a folder changed elsewhere reaches the pane as well.
    connect(&library, &Library::folderChanged, this, &LibraryPaneBackend::folderChanged);
}

QString LibraryServicesBackend::folder() const
{
    return m_library.folder();
}

void LibraryServicesBackend::setFolder(const QString &folder)
{
    m_library.setFolder(folder);
}

void LibraryServicesBackend::requestScan()
{
    m_watcher.scan();
}
