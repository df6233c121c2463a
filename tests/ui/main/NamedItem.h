#pragma once

#include "records/QueueItem.h"

// A queue item for the list tests: its title is the name, its address ends in it.
inline QueueItem namedItem(const QString &name, const DownloadState &state)
{
    QueueItem item;
    item.url = QStringLiteral("https://v.example/") + name;
    item.title = name;
    item.state = state;
    return item;
}
