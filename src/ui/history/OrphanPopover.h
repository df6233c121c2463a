#pragma once

#include <QFrame>

class HistoryTabPresenter;
class QPushButton;
class QVBoxLayout;

// The orphaned-metadata popover: one row per orphaned key with "clear" and "adopt file" or
// "locate file". The file each key may point to is looked up when the rows are built (when the
// popover opens and after each rescan), never while painting.
class OrphanPopover final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrphanPopover)

public:
    explicit OrphanPopover(HistoryTabPresenter *presenter, QWidget *parent = nullptr);

    void rebuild();
    // The row buttons of a key, for tests: "clear" and "adopt file" or "locate file".
    QPushButton *button(const QString &key, const QString &text) const;

private:
    void locate(const QString &key, const QString &title);

    HistoryTabPresenter *m_presenter;
    QVBoxLayout *m_rows;
};
