#pragma once

#include "media/MusicTagInfo.h"
#include "records/OriginalSourceDraft.h"

#include <QList>
#include <QWidget>

#include <utility>

class OriginalSourceEditorModel;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The original-source editor over a host's draft: seven category chips, the title and the rows
// of the draft's category, every edit written straight into the draft and reported through
// draftEdited. Hosts: the main window's source section and source-details popover, the history
// row's source popover and the single-file adoption sheet. setDraft shows a draft afresh and
// empties nothing; updateDraft and chooseCategory are changes made while it is shown, and a new
// category empties what it drops, whether a chip or the host picks it. The state lives in OriginalSourceEditorModel; this widget only shows
// it. GUI thread; owned by its host's layout.
class OriginalSourceEditor : public QWidget
{
    Q_OBJECT

public:
    explicit OriginalSourceEditor(QWidget *parent = nullptr);

    OriginalSourceDraft draft() const;
    // Shows a draft afresh (a popover or sheet opened, a form reset): nothing is emptied.
    void setDraft(const OriginalSourceDraft &draft);
    // The host's draft changed while shown; a new category empties what it drops.
    void updateDraft(const OriginalSourceDraft &draft);
    void chooseCategory(SourceCategory category);

    OriginalSourceEditorModel *model() const { return m_model; }

Q_SIGNALS:
    void draftEdited(const OriginalSourceDraft &draft);
    // A track picked from a music-database search, after its details went into the draft.
    // Nothing emits it until the title search is in; the popovers that write music tags listen.
    void musicTagsReady(const MusicTagInfo &tags);

private:
    void showCategory();
    void showTexts();
    void showSearchState();
    void rebuildRows();
    QLineEdit *textField(QString OriginalSourceDraft::*field, const QString &placeholder, int width);
    QLabel *rowLabel(const QString &text, bool fixedBox = true);

    OriginalSourceEditorModel *m_model;
    QList<QPushButton *> m_chips;
    QLineEdit *m_title;
    QLabel *m_musicTip;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_column;
    // The text fields now shown, with the draft text each edits.
    QList<std::pair<QString OriginalSourceDraft::*, QLineEdit *>> m_fields;
};
