#pragma once

#include "media/MusicTagInfo.h"
#include "records/OriginalSourceDraft.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

// The original-source editor over a draft: every edit is written straight into the draft and
// reported. This is the least form of it: the category and the three texts that make a draft
// worth saving (title, creator, notes); the searches belong to the original-source window.
class OriginalSourceEditor : public QWidget
{
    Q_OBJECT

public:
    explicit OriginalSourceEditor(QWidget *parent = nullptr);

    OriginalSourceDraft draft() const { return m_draft; }
    void setDraft(const OriginalSourceDraft &draft);

Q_SIGNALS:
    void draftEdited(const OriginalSourceDraft &draft);
    // A track picked from a music-database search, after its details went into the draft.
    // This form has no search, so nothing emits it yet; the popovers that write music tags
    // listen to it.
    void musicTagsReady(const MusicTagInfo &tags);

private:
    void edited();

    OriginalSourceDraft m_draft;
    QComboBox *m_category;
    QLineEdit *m_title;
    QLineEdit *m_creator;
    QLineEdit *m_notes;
};
