#pragma once

#include "core/media/SpotlightLocator.h"
#include "core/records/HistoryEntry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class HistoryListModel;
class Library;

// "Show in Folder" for an entry whose file left the library folder: searches this computer for
// it off the GUI thread, then keeps a single copy as the entry's file and reveals it, lets the
// user pick among several (any file picked there becomes the entry's file), or reports that
// nothing was found and writes that to the error log. A result whose list is gone is dropped.
//
// GUI thread; owned by the history tab's presenter. The search runs on a pool thread and reports
// back through a queued continuation guarded by this object's life.
class HistoryLocate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryLocate)

public:
    using Reveal = std::function<void(const QString &path)>;

    HistoryLocate(HistoryListModel *list, Library &library, QObject *parent = nullptr);

    // Where the pick dialog opens over; the reveal goes through the file manager.
    void setWindow(QWidget *window) { m_window = window; }
    void locateOnThisMac(const HistoryEntry &entry);

    // The picker over several copies: its title, and its message for `count` copies of the file.
    static QString pickerTitle();
    static QString pickerMessage(qsizetype count, const QString &filename);
    // The error log's line when nothing was found.
    static QString notFoundLogLine(const HistoryEntry &entry);
    static QString logContext();

    void setEnvironmentForTesting(std::function<SpotlightLocator::Environment()> environment)
    {
        m_environment = std::move(environment);
    }
    void setRevealForTesting(Reveal reveal) { m_reveal = std::move(reveal); }

Q_SIGNALS:
    // The search found no copy: the tab shows its "file not found" alert.
    void fileNotFound();
    // Several copies were found: the picker opens in `folder`, the first copy's, with `message`.
    void pickerOpened(const QString &message, const QString &folder);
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
