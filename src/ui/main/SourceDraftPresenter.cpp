/*
 * Holds the source draft and the editor's open flag, and emits changed() only when a setter really
 * alters its value, so setting the same value again is silent.
 */
#include "ui/main/SourceDraftPresenter.h"

void SourceDraftPresenter::setShowOriginalSource(bool shown)
{
    if (m_showOriginalSource == shown)
        return;
    m_showOriginalSource = shown;
    Q_EMIT changed();
}

void SourceDraftPresenter::toggleOriginalSource()
{
    setShowOriginalSource(!m_showOriginalSource);
}

void SourceDraftPresenter::setOriginalSourceDraft(const OriginalSourceDraft &draft)
{
    if (m_originalSourceDraft == draft)
        return;
    m_originalSourceDraft = draft;
    Q_EMIT changed();
}

std::optional<OriginalSourceDraft> SourceDraftPresenter::populatedDraft() const
{
    if (m_originalSourceDraft.isPopulated())
        return m_originalSourceDraft;
    return std::nullopt;
}

void SourceDraftPresenter::reset()
{
    // Can emit changed() twice; at the first the draft is blank but the editor still counts as
    // open.
    setOriginalSourceDraft(OriginalSourceDraft());
    setShowOriginalSource(false);
}
