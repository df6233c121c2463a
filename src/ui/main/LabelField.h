#pragma once

#include <QList>
#include <QWidget>

class AddressEntryPresenter;
class Defaults;
class GuidedTour;
class LabelFieldPresenter;
class OriginalSourceEditor;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class SourceDraftPresenter;

// The project label section: the "label" caption and field, the logged labels offered under it,
// the "add source info" control and the original-source editor it opens.
class LabelField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelField)

public:
    // The field waits, as the address does, while the tools are being installed; the tour's
    // labels stop draws the eye to it.
    LabelField(LabelFieldPresenter *label, SourceDraftPresenter *sourceDraft, AddressEntryPresenter *entry,
               GuidedTour *tour, Defaults &settings, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QList<QPushButton *> suggestionButtons() const { return m_suggestionButtons; }
    QPushButton *sourceInfoButton() const { return m_sourceInfo; }
    // Built when first opened or asked for: the main window's first picture goes without it.
    OriginalSourceEditor *editor();
    // The editor's frame: it scrolls when the window has less room than the category's rows ask.
    QScrollArea *editorArea() const { return m_editorArea; }
    // The guided tour's labels stop draws the eye to the field: its accent border fades between
    // 0.35 and 0.85 opacity, 1 s each way, for as long as the stop lasts; 0 elsewhere.
    qreal borderOpacity() const { return m_borderOpacity; }

private:
    void followTour();
    void showBorder();
    void showLabel();
    void showSuggestions();
    void showOriginalSource();
    void showEnabled();

    LabelFieldPresenter *m_labelModel;
    SourceDraftPresenter *m_sourceDraft;
    AddressEntryPresenter *m_entry;
    GuidedTour *m_tour;
    Defaults &m_settings;
    QLineEdit *m_edit;
    QWidget *m_suggestions;
    QVBoxLayout *m_suggestionColumn;
    QList<QPushButton *> m_suggestionButtons;
    QPushButton *m_sourceInfo;
    OriginalSourceEditor *m_editor = nullptr;
    QScrollArea *m_editorArea;
    QVariantAnimation *m_pulse;
    qreal m_borderOpacity = 0.0;
};
