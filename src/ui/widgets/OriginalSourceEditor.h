#pragma once

#include "core/media/MusicTagInfo.h"
#include "core/records/OriginalSourceDraft.h"

#include <QList>
#include <QWidget>

#include <utility>

class BusySpinner;
class Defaults;
class OriginalSourceEditorPresenter;
class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;
class SearchResultPanel;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The original-source editor over a host's draft: seven category chips, the title and the rows
// of the draft's category, every edit written straight into the draft and reported through
// draftEdited. Hosts: the main window's source section and source-details popover, the history
// row's source popover and the single-file adoption sheet. setDraft shows a draft afresh and
// empties nothing; updateDraft and chooseCategory are changes made while it is shown, and a new
// category empties what it drops, whether a chip or the host picks it. The state lives in OriginalSourceEditorPresenter; this widget only shows
// it. GUI thread; owned by its host's layout.
class OriginalSourceEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OriginalSourceEditor)

public:
    // settings: where the automatic title look-up is remembered as asked and allowed.
    explicit OriginalSourceEditor(Defaults &settings, QWidget *parent = nullptr);

    OriginalSourceDraft draft() const;
    // Shows a draft afresh (a popover or sheet opened, a form reset): nothing is emptied.
    void setDraft(const OriginalSourceDraft &draft);
    // The host's draft changed while shown; a new category empties what it drops.
    void updateDraft(const OriginalSourceDraft &draft);
    void chooseCategory(SourceCategory category);

    OriginalSourceEditorPresenter *presenter() const { return m_presenter; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void draftEdited(const OriginalSourceDraft &draft);
    // A track picked from a music-database search, after its details went into the draft; a
    // host that writes music tags listens.
    void musicTagsReady(const MusicTagInfo &tags);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCategory();
    void showTexts();
    void showSearchState();
    void showSearchButton();
    void showPlatformPicker();
    void rebuildRows();
    QLineEdit *textField(QString OriginalSourceDraft::*field, const QString &placeholder, int width);
    QLabel *rowLabel(const QString &text, bool fixedBox = true);
    void fitLabelColumn(const QList<QLabel *> &labels);
    QSize withRoomForResults(QSize size) const;

    OriginalSourceEditorPresenter *m_presenter;
    QList<QPushButton *> m_chips;
    QLabel *m_titleLabel = nullptr;
    QLineEdit *m_title;
    QPushButton *m_search;
    BusySpinner *m_spinner;
    QLabel *m_musicTip;
    QLabel *m_searchError;
    QWidget *m_platformPicker;
    QWidget *m_platformList = nullptr;
    QScrollArea *m_platformScroll;
    SearchResultPanel *m_results;
    QVariantAnimation *m_pulse;
    double m_pulseLevel = 0; // 0 ... 1 while the tour pulse runs
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_column;
    // The text fields now shown, with the draft text each edits.
    QList<std::pair<QString OriginalSourceDraft::*, QLineEdit *>> m_fields;
};
