#pragma once

#include "core/history/ProxyQueueManager.h"

#include <QWidget>

class Defaults;
class HistoryListModel;
class QLabel;
class QPushButton;
class QToolButton;

// The history tab's bottom bar: "export history log" and the number of logged downloads, or, while
// entries are checked, the actions menu (label, credits, proxies, re-download, export), the
// selection summary and "clear". It only asks; the tab presents the sheets. The export it runs
// itself: a save dialog, then a copy of the log. GUI thread, owned by the history tab.
class HistoryBottomBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryBottomBar)

public:
    // settings: the proxy presets its actions menu offers.
    HistoryBottomBar(HistoryListModel *model, const Defaults &settings, QWidget *parent = nullptr);

    QPushButton *exportButton() const { return m_export; }
    QLabel *count() const { return m_count; }
    QToolButton *actions() const { return m_actions; }
    QPushButton *clearButton() const { return m_clear; }

    // Asks where to save a copy of the whole download log and writes it there.
    void exportHistoryLog();
    QLabel *summary() const { return m_summary; }

Q_SIGNALS:
    void batchLabelRequested();
    void creditsRequested();
    void redownloadRequested();
    void proxiesRequested(const QString &tier, ProxyQueueManager::Format format);

private:
    void refresh();

    HistoryListModel *m_model;
    QPushButton *m_export;
    QLabel *m_count;
    QToolButton *m_actions;
    QLabel *m_summary;
    QPushButton *m_clear;
};
