#pragma once

#include <QWidget>

class AttributionFormatPresenter;
class CursorAwareTextEditor;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The settings window's Attribution pane: the media type chips, the selected type's template with
// its presets, live preview, editor, template rows and field chips, the preview's data source and
// the save row. Everything it shows comes from its presenter; the chip rows and template rows are
// rebuilt from it on each change (they are short). Each showing reloads the stored templates.
//
// GUI thread; owns its presenter. A page of the settings window's tabs.
class AttributionFormatSettings final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributionFormatSettings)

public:
    explicit AttributionFormatSettings(AttributionFormatPresenter *presenter, QWidget *parent = nullptr);

    AttributionFormatPresenter *presenter() const { return m_presenter; }
    CursorAwareTextEditor *editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildTypeChips();
    void rebuildPresets();
    void rebuildTemplateRows();
    void rebuildFieldChips();

    AttributionFormatPresenter *m_presenter;
    QScrollArea *m_typeRow = nullptr;
    QHBoxLayout *m_typeChips = nullptr;
    QPushButton *m_reset = nullptr;
    QPushButton *m_saveType = nullptr;
    QScrollArea *m_presetRow = nullptr;
    QHBoxLayout *m_presets = nullptr;
    QLabel *m_activePreset = nullptr;
    QFrame *m_previewBox = nullptr;
    QLabel *m_previewText = nullptr;
    QLabel *m_previewSource = nullptr;
    CursorAwareTextEditor *m_editor = nullptr;
    QWidget *m_rowsBox = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QScrollArea *m_fieldRow = nullptr;
    QHBoxLayout *m_fieldChips = nullptr;
    QComboBox *m_previewMode = nullptr;
    QLabel *m_luaNotFound = nullptr;
    QLabel *m_unsaved = nullptr;
    QLabel *m_saved = nullptr;
};
