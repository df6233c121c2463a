#include "core/base/DiagnosticsOperationHandle.h"

#include "core/base/DiagnosticsManager.h"

#include <QUuid>

DiagnosticsOperationHandle::DiagnosticsOperationHandle(DiagnosticsManager &manager,
                                                       DiagnosticsCategory category,
                                                       const QString &name)
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_manager(manager)
    , m_category(category)
    , m_name(name)
{
    m_startedAt.start();
}

void DiagnosticsOperationHandle::succeed(const QString &message,
                                         const QMap<QString, QString> &scrubbed,
                                         const QMap<QString, QString> &extra) const
{
    finish(DiagnosticsLevel::Info, message, scrubbed, extra);
}

void DiagnosticsOperationHandle::fail(const QString &message, const QMap<QString, QString> &scrubbed,
                                      const QMap<QString, QString> &extra) const
{
    finish(DiagnosticsLevel::Error, message, scrubbed, extra);
}

void DiagnosticsOperationHandle::finish(DiagnosticsLevel level, const QString &message,
                                        QMap<QString, QString> scrubbed,
                                        QMap<QString, QString> extra) const
{
    // The measured duration wins over any value the caller put under the same key.
    const QString duration = QString::number(m_startedAt.elapsed());
    scrubbed.insert(QStringLiteral("duration_ms"), duration);
    extra.insert(QStringLiteral("duration_ms"), duration);
    m_manager.log(level, m_category, message, scrubbed, extra, m_id);
}
