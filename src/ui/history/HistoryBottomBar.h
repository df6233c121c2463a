#pragma once

#include "history/ProxyQueueManager.h"

#include <QWidget>

class HistoryListModel;
class QLabel;
class QPushButton;
class QToolButton;

// The history tab's bottom bar: the number of logged downloads, or, while entries are checked,
// the actions menu (label, credits, proxies, re-download), the selection summary and "clear". It only
// asks; the tab presents the sheets. GUI thread, owned by the history tab.
class HistoryBottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryBottomBar(HistoryListModel *model, QWidget *parent = nullptr);

    QToolButton *actions() const { return m_actions; }
    QLabel *summary() const { return m_summary; }

Q_SIGNALS:
    void batchLabelRequested();
    void creditsRequested();
    void redownloadRequested();
    void proxiesRequested(const QString &tier, ProxyQueueManager::Format format);

private:
    void refresh();

    HistoryListModel *m_model;
    QLabel *m_count;
    QToolButton *m_actions;
    QLabel *m_summary;
    QPushButton *m_clear;
};
