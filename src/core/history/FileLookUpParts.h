#pragma once

#include "core/history/FoundFiles.h"
#include "core/history/HistoryFileLookup.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>

class EntryStore;
class LoggedNames;

// The look-ups of one file search in parts that any thread takes until none is left: the threads
// started for them, and any other that is done with its own work and would otherwise only wait
// for them. Parts are small, so that a thread that joins late still takes a share.
//
// The entries and the names are the caller's and must outlive every takeParts() and joined();
// the listing is its own.
class FileLookUpParts
{
public:
    FileLookUpParts(const EntryStore &entries, QString folder, HistoryFileLookup::Listing listing,
                    const LoggedNames &names, qsizetype partSize);

    // Looks up parts until none is left to take.
    void takeParts();
    // The files of every entry, once the parts that other threads took are done: waits for them.
    FoundFiles joined();

private:
    const EntryStore &m_entries;
    const QString m_folder;
    const HistoryFileLookup::Listing m_listing;
    const LoggedNames &m_names;
    const qsizetype m_partSize;
    const qsizetype m_parts;
    std::atomic<qsizetype> m_next{0};

    QMutex m_mutex;
    QWaitCondition m_partsDone;
    qsizetype m_done = 0; // guarded by m_mutex
    FoundFiles m_found;   // guarded by m_mutex
};
