#pragma once

#include "core/records/QueueItem.h"

// A queue item for the list tests: its title is the name, its address ends in it, and a
// finished one has its file.
inline QueueItem namedItem(const QString &name, const DownloadState &state)
{
    QueueItem item;
    item.url = QStringLiteral("https://v.example/") + name;
    item.title = name;
    item.state = state;
    if (state.kind() == DownloadState::Kind::Complete) {
        item.filename = name + QStringLiteral(".mp4");
        item.fileURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent/") + item.filename);
    }
    return item;
}
