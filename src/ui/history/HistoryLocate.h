#pragma once

#include "media/SpotlightLocator.h"
#include "records/HistoryEntry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class HistoryListModel;
class Library;

// "Show in Folder" for an entry whose file left the library folder: searches this computer for
// it off the GUI thread, then keeps a single copy as the entry's file and reveals it, lets the
// user pick among several, or reports that nothing was found.
//
// GUI thread; owned by the history tab's model. The search runs on a pool thread and reports
// back through a queued continuation guarded by this object's life.
class HistoryLocate : public QObject
{
    Q_OBJECT

public:
    using Reveal = std::function<void(const QString &path)>;

    HistoryLocate(HistoryListModel *list, Library &library, QObject *parent = nullptr);

    // Where the pick dialog opens over; the reveal goes through the file manager.
    void setWindow(QWidget *window) { m_window = window; }
    void locateOnThisMac(const HistoryEntry &entry);

    void setEnvironmentForTesting(std::function<SpotlightLocator::Environment()> environment)
    {
        m_environment = std::move(environment);
    }
    void setRevealForTesting(Reveal reveal) { m_reveal = std::move(reveal); }

Q_SIGNALS:
    // The search found no copy: the tab shows its "file not found" alert.
    void fileNotFound();
    // A search ended, whatever it found.
    void finished();

private:
    void keep(const QUuid &id, const QString &path);

    HistoryListModel *m_list;
    Library &m_library;
    QPointer<QWidget> m_window;
    std::function<SpotlightLocator::Environment()> m_environment;
    Reveal m_reveal;
};
