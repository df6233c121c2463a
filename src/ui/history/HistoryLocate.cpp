/*
 * Searches for an entry's file by address and name on a pool thread, then acts on the result on
 * the application object's thread. One hit goes straight to keep, several go through a file dialog
 * whose choice also ends in keep, and no hit is logged and signalled. The continuations reach the
 * object through a QPointer, because it can be destroyed while the search runs.
 */
#include "ui/history/HistoryLocate.h"

#include "core/base/ErrorLogger.h"
#include "core/base/WorkPool.h"
#include "core/records/Library.h"
#include "ui/history/HistoryListModel.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/RevealFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

HistoryLocate::HistoryLocate(HistoryListModel *list, Library &library, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_library(library)
{
}

void HistoryLocate::locateOnThisMac(const HistoryEntry &entry)
{
    // Built here, before the job starts, and captured by value, so the pool thread never reads
    // m_library or this object.
    const SpotlightLocator::Environment environment =
        m_environment ? m_environment() : SpotlightLocator::systemEnvironment(m_library.folder());
    QPointer<HistoryLocate> self(this);
    WorkPool::run([environment, url = entry.url, filename = entry.filename] {
        return SpotlightLocator::find(url, filename, environment);
    }).then(QCoreApplication::instance(), [self, entry](const QStringList &found) {
        // The tab, and with it the list the result was for, may have gone meanwhile.
        if (!self)
            return;
        const QUuid id = entry.id;
        if (found.isEmpty()) {
            ErrorLogger::log(notFoundLogLine(entry), logContext());
            Q_EMIT self->fileNotFound();
        } else if (found.size() == 1) {
            self->keep(id, found.first());
        } else {
            const QString folder = QFileInfo(found.first()).absolutePath();
            const QString message = pickerMessage(found.size(), entry.filename);
            Q_EMIT self->pickerOpened(message, folder);
            // The callback tests self again, since the object may go between the dialog opening
            // and the choice.
            FileDialogs::chooseFileWithMessage(self->m_window, pickerTitle(), message, folder,
                                               [self, id](const QString &path) {
                                                   if (self)
                                                       self->keep(id, path);
                                               });
        }
        // Reached from all three branches. After several hits it means the search is over, not
        // that a copy was chosen.
        Q_EMIT self->finished();
    });
}

QString HistoryLocate::pickerTitle()
{
    return QStringLiteral("Multiple copies found \u2014 pick the right one");
}

QString HistoryLocate::pickerMessage(qsizetype count, const QString &filename)
{
    // Joined piece by piece rather than with arg(), so a "%1" inside a file name stays as it is.
    // The wording is plural because the caller gets here only with two or more hits.
    return QStringLiteral("Corvantis found ") + QString::number(count) + QStringLiteral(" files named \"") + filename
           + QStringLiteral("\". Choose the one you want to use.");
}

QString HistoryLocate::notFoundLogLine(const HistoryEntry &entry)
{
    return QStringLiteral("search of this computer found nothing for ") + entry.filename + QStringLiteral(" / ")
           + entry.url;
}

QString HistoryLocate::logContext()
{
    return QStringLiteral("locateOnThisComputer");
}

void HistoryLocate::keep(const QUuid &id, const QString &path)
{
    m_list->setResolvedFile(id, path);
    if (m_reveal)
        m_reveal(path);
    else
        RevealFile::show(path, m_window);
}
