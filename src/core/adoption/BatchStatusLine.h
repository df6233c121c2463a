#pragma once

#include "core/adoption/BatchItem.h"
#include "core/adoption/BatchTone.h"

#include <QList>
#include <QString>

// What a batch adoption row says under its file name, chosen from the item by a fixed order of
// tests, the colour of its plain status text, and which rows take a click. Pure functions of the
// item (and of the sheet's scanning-dot phase); the row's delegate draws what they give.
namespace BatchRowRules {

// One text of a status line, in pixels and the sheet's tones.
struct StatusText
{
    QString text;
    int pixelSize = 10;
    bool medium = false;
    BatchTone tone = BatchTone::Secondary;

    friend bool operator==(const StatusText &, const StatusText &) = default;
};

struct StatusLine
{
    enum class Kind {
        Adopted,
        AlreadyLogged,
        Audio,
        ScreenRecording,
        ClickToIdentify,
        Wire,
        Stock,
        Photo,
        VideoTitle, // the title, faded at its end, then "click to verify" on the same line
        Scanning,
        Status,
    };

    Kind kind = Kind::Status;
    // Top to bottom; the video-title line holds the title and its hint, left to right.
    QList<StatusText> texts;
};

StatusLine statusLine(const BatchItem &item, int scanningDotPhase);

// The colour of the item's plain status text.
BatchTone statusColor(const BatchItem &item);

// Whether a click on the row hands the item to the single-file view: not while it is being
// scanned or checked, and not once this batch adopted it.
bool acceptsRowClick(const BatchItem &item);

} // namespace BatchRowRules
