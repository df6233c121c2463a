#include "core/history/FileLookUpParts.h"

#include "core/records/EntryStore.h"

#include <QMutexLocker>

#include <algorithm>

FileLookUpParts::FileLookUpParts(const EntryStore &entries, QString folder, HistoryFileLookup::Listing listing,
                                 const LoggedNames &names, qsizetype partSize)
    : m_entries(entries)
    , m_folder(std::move(folder))
    , m_listing(std::move(listing))
    , m_names(names)
    , m_partSize(std::max<qsizetype>(partSize, 1))
    , m_parts((entries.size() + m_partSize - 1) / m_partSize)
{
    // Made here so that it names the folder, also for no entries.
    m_found = FoundFiles::lookUp(m_entries, 0, 0, m_folder, m_listing, m_names);
}

void FileLookUpParts::takeParts()
{
    // What this thread finds is gathered on its own and joined once: a set of bits the size of
    // the list per part would stand at the list's peak.
    FoundFiles found;
    qsizetype done = 0;
    for (qsizetype part = m_next.fetch_add(1); part < m_parts; part = m_next.fetch_add(1), ++done) {
        const qsizetype first = part * m_partSize;
        found.add(FoundFiles::lookUp(m_entries, first, std::min(first + m_partSize, m_entries.size()), m_folder,
                                     m_listing, m_names));
    }
    if (done == 0)
        return;
    QMutexLocker guard(&m_mutex);
    m_found.add(std::move(found));
    m_done += done;
    if (m_done == m_parts)
        m_partsDone.wakeAll();
}

FoundFiles FileLookUpParts::joined()
{
    QMutexLocker guard(&m_mutex);
    while (m_done < m_parts)
        m_partsDone.wait(&m_mutex);
    return std::move(m_found);
}
