#pragma once

#include "core/records/OriginalSourceDraft.h"

#include <QObject>

#include <optional>

// The original source to attach to the next download, and whether its editor is open under the
// label field. Both go back to closed and blank once something is queued.
class SourceDraftPresenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceDraftPresenter)

public:
    explicit SourceDraftPresenter(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    bool showOriginalSource() const { return m_showOriginalSource; }
    void setShowOriginalSource(bool shown);
    void toggleOriginalSource();
    OriginalSourceDraft originalSourceDraft() const { return m_originalSourceDraft; }
    void setOriginalSourceDraft(const OriginalSourceDraft &draft);
    // The draft a queued item carries: only one the user has filled in.
    std::optional<OriginalSourceDraft> populatedDraft() const;
    // Blank and closed, as after a download was queued.
    void reset();

Q_SIGNALS:
    void changed();

private:
    bool m_showOriginalSource = false;
    OriginalSourceDraft m_originalSourceDraft;
};
