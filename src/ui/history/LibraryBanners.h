#pragma once

#include <QFrame>
#include <QPointer>

class HistoryTabPresenter;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The two thin banners over the history list that show what the library watcher found: media
// files no record accounts for, and missing logged files with orphaned original-source records.
// Each hides itself while its condition does not hold. GUI thread, owned by the history tab.
class WatcherBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatcherBanner)

public:
    explicit WatcherBanner(HistoryTabPresenter *model, QWidget *parent = nullptr);

    QLabel *message() const { return m_message; }
    QPushButton *adoptButton() const { return m_adopt; }
    QPushButton *dismissButton() const { return m_dismiss; }

private:
    void refresh();

    HistoryTabPresenter *m_model;
    QLabel *m_message;
    QPushButton *m_adopt;
    QPushButton *m_dismiss;
};

// The orphaned-metadata popover: one row per orphaned key with "clear" and "adopt file" or
// "locate file". The file each key may point to is looked up when the rows are built (when the
// popover opens and after each rescan), never while painting.
class OrphanPopover final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrphanPopover)

public:
    explicit OrphanPopover(HistoryTabPresenter *model, QWidget *parent = nullptr);

    void rebuild();
    // The row buttons of a key, for tests: "clear" and "adopt file" or "locate file".
    QPushButton *button(const QString &key, const QString &text) const;

private:
    void locate(const QString &key, const QString &title);

    HistoryTabPresenter *m_model;
    QVBoxLayout *m_rows;
};

class IntegrityBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntegrityBanner)

public:
    explicit IntegrityBanner(HistoryTabPresenter *model, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *missing() const { return m_missing; }
    QPushButton *orphansButton() const { return m_orphans; }
    OrphanPopover *popover() const { return m_popover; }
    void openPopover();

private:
    void refresh();

    HistoryTabPresenter *m_model;
    QLabel *m_title;
    QLabel *m_missing;
    QPushButton *m_orphans;
    QPointer<OrphanPopover> m_popover;
};
