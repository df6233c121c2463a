#pragma once

#include <QString>
#include <QTimeZone>

// The build stamp shown by the about box: when this build was made, as "yyyy-MM-dd HH:mm" in the
// user's time zone, or "unknown".
QString buildTimestamp();

// utcStamp as the build writes it ("2024-03-09T22:45:10Z"), shown in zone; "unknown" when it is
// not such a moment.
QString formatBuildStamp(const QString &utcStamp, const QTimeZone &zone);
