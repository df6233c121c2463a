#include "MusicBrainzService.h"

MusicBrainzService::MusicBrainzService(QObject *parent)
    : QObject(parent)
{
    m_network.setTransferTimeout(int(requestTimeout.count()));
}

std::chrono::milliseconds MusicBrainzService::reserveRequest(const QDateTime &now)
{
    std::chrono::milliseconds wait{0};
    if (m_lastRequest.isValid()) {
        const qint64 since = m_lastRequest.msecsTo(now);
        if (since < minimumInterval.count())
            wait = std::chrono::milliseconds(minimumInterval.count() - since);
    }
    m_lastRequest = now.addMSecs(wait.count());
    return wait;
}
