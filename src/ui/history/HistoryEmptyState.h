#pragma once

#include <QWidget>

// "no downloads yet": what the tab shows in place of the list while the log has no entries.
class HistoryEmptyState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryEmptyState)

public:
    explicit HistoryEmptyState(QWidget *parent = nullptr);
};
