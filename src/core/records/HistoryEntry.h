#pragma once

#include <QString>
#include <QUuid>

// One row of the download log as the library windows show it. Every field but the project label
// is fixed once the entry is built; the platform is worked out from the address, never stored.
struct HistoryEntry
{
    QUuid id = QUuid::createUuid(); // new on every load, so it only identifies the entry in memory
    QString date;                   // column 0 as stored: UTC "yyyy-MM-dd HH:mm"
    QString username;
    QString displayName;
    QString title;
    QString url;
    QString uploadDate;
    QString videoId;
    QString filename; // without the formula guard's apostrophe
    QString platform;
    QString projectTag; // the only field that changes after loading (label edits)
    QString sha256;
};
