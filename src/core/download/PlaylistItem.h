#pragma once

#include <QString>

// One entry of a playlist, channel or other listing page, as the playlist dialog offers it. The
// id identifies the entry in the dialog; only the tick changes.
struct PlaylistItem
{
    QString id;              // the entry's video id as the engine listed it
    QString title;           // the id when the engine gave no title
    QString url;             // the page address that is queued when the entry is picked
    bool isSelected = true;

    friend bool operator==(const PlaylistItem &, const PlaylistItem &) = default;
};
