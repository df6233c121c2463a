#pragma once

#include "core/base/DiagnosticsTypes.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>

class DiagnosticsManager;

// One timed job in the diagnostics log: every event it logs carries its id, and succeed() and
// fail() add the time since the job began. It keeps no state of its own; succeed and fail may
// be called from any thread, and more than once. Made by DiagnosticsManager::beginOperation.
class DiagnosticsOperationHandle
{
public:
    QString id() const { return m_id; }
    DiagnosticsCategory category() const { return m_category; }
    QString name() const { return m_name; }

    void succeed(const QString &message, const QMap<QString, QString> &scrubbed = {},
                 const QMap<QString, QString> &extra = {}) const;
    void fail(const QString &message, const QMap<QString, QString> &scrubbed = {},
              const QMap<QString, QString> &extra = {}) const;

private:
    friend class DiagnosticsManager;
    DiagnosticsOperationHandle(DiagnosticsManager &manager, DiagnosticsCategory category,
                               const QString &name);

    void finish(DiagnosticsLevel level, const QString &message, QMap<QString, QString> scrubbed,
                QMap<QString, QString> extra) const;

    const QString m_id;
    DiagnosticsManager &m_manager;
    const DiagnosticsCategory m_category;
    const QString m_name;
    QElapsedTimer m_startedAt; // monotonic, so a clock change cannot give a negative duration
};
