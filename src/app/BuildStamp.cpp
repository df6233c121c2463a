/*
 * Turns the build's UTC stamp into a local date and time, with one fallback word for a stamp or
 * zone that is not valid.
 */
#include "app/BuildStamp.h"

#include "core/base/BuildTimestamp.h"

#include <QDateTime>

QString formatBuildStamp(const QString &utcStamp, const QTimeZone &zone)
{
    const QDateTime moment = QDateTime::fromString(utcStamp, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    if (!moment.isValid() || !zone.isValid())
        return QStringLiteral("unknown");
    // The quoted Z is matched as a plain letter, so the zone is set here: 22:45 then reads 23:45
    // one hour east.
    QDateTime utc = moment;
    utc.setTimeZone(QTimeZone::utc());
    return utc.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString buildTimestamp()
{
    return formatBuildStamp(buildTimestampUtc(), QTimeZone::systemTimeZone());
}
