#pragma once

#include "ui/history/OrphanPopover.h"

#include <QFrame>
#include <QPointer>

class HistoryTabPresenter;
class QLabel;
class QPushButton;

// The thin banner over the history list that shows missing logged files and orphaned
// original-source records, as the library watcher found them, and opens the popover that lists
// the orphans. Hides itself while there are neither. GUI thread, owned by the history tab.
class IntegrityBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntegrityBanner)

public:
    explicit IntegrityBanner(HistoryTabPresenter *presenter, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *missing() const { return m_missing; }
    QPushButton *orphansButton() const { return m_orphans; }
    OrphanPopover *popover() const { return m_popover; }
    void openPopover();

private:
    void refresh();

    HistoryTabPresenter *m_presenter;
    QLabel *m_title;
    QLabel *m_missing;
    QPushButton *m_orphans;
    QPointer<OrphanPopover> m_popover;
};
