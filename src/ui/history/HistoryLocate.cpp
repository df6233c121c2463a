#include "HistoryLocate.h"

#include "HistoryListModel.h"
#include "base/ErrorLogger.h"
#include "records/Library.h"
#include "widgets/FileDialogs.h"
#include "widgets/RevealFile.h"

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
    const SpotlightLocator::Environment environment =
        m_environment ? m_environment() : SpotlightLocator::systemEnvironment(m_library.folder());
    QPointer<HistoryLocate> self(this);
    QtConcurrent::run([environment, url = entry.url, filename = entry.filename] {
        return SpotlightLocator::find(url, filename, environment);
    }).then(QCoreApplication::instance(), [self, id = entry.id, url = entry.url, filename = entry.filename](const QStringList &found) {
        if (!self)
            return;
        if (found.isEmpty()) {
            ErrorLogger::log(QStringLiteral("Spotlight found nothing for ") + filename + QStringLiteral(" / ") + url,
                             QStringLiteral("locateOnThisMac"));
            Q_EMIT self->fileNotFound();
        } else if (found.size() == 1) {
            self->keep(id, found.first());
        } else {
            FileDialogs::chooseFileIn(self->m_window, QStringLiteral("Multiple copies found — pick the right one"),
                                      QFileInfo(found.first()).absolutePath(),
                                      [self, id](const QString &path) {
                                          if (self)
                                              self->keep(id, path);
                                      });
        }
        Q_EMIT self->finished();
    });
}

void HistoryLocate::keep(const QUuid &id, const QString &path)
{
    m_list->setResolvedFile(id, path);
    if (m_reveal)
        m_reveal(path);
    else
        RevealFile::show(path, m_window);
}
