#pragma once

#include <QHash>
#include <QScrollArea>

class DebugPanelPresenter;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The hidden debug panel's content: a header, then the error triggers, the help anchors, the
// history filter, the integrity banner previews and the tour controls, divided, in one column
// that scrolls vertically and never gets narrower than 480. GUI thread; the panel window owns it,
// and it owns its presenter (a rebuilt window starts with a fresh one).
class DebugWindowView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DebugWindowView)

public:
    explicit DebugWindowView(DebugPanelPresenter *presenter, QWidget *parent = nullptr);

    DebugPanelPresenter *presenter() const { return m_presenter; }
    // A button by its text within a sample's row ("trigger", "off"), for tests and the walk.
    QPushButton *sampleButton(const QString &label, const QString &text) const;
    // Any other button by its text (anchor links by their anchor, the empty one included).
    QPushButton *button(const QString &text) const;
    QLabel *filterNote() const { return m_filterNote; }
    QLabel *valuesLine() const { return m_values; }

private:
    QWidget *errorTriggersSection();
    QWidget *faqAnchorsSection();
    QWidget *historyFilterSection();
    QWidget *integrityPreviewSection();
    QWidget *onboardingSection();
    QWidget *debugRow(int index);
    QWidget *fakeBanner(int index);
    void refreshRows();
    void refreshFilter();

    DebugPanelPresenter *m_presenter;
    QWidget *m_content;
    QHash<QString, QWidget *> m_rows;
    QPushButton *m_filterButton = nullptr;
    QLabel *m_filterNote = nullptr;
    QLabel *m_values = nullptr;
};
