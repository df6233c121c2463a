#pragma once

#include "core/records/OriginalSourceDraft.h"

// What the tour drives in the main window besides its own keys: the original-source editor for
// the next download, its draft, and the history and reports window.
class TourWindow
{
public:
    virtual ~TourWindow() = default;

    virtual OriginalSourceDraft originalSourceDraft() const = 0;
    virtual void setOriginalSourceDraft(const OriginalSourceDraft &draft) = 0;
    // Opens or closes the editor with a short animation.
    virtual void setOriginalSourceEditorOpen(bool open) = 0;
    // The history and reports window on its history tab, with no timeline, in demo mode.
    virtual void openHistoryWindow() = 0;
};
