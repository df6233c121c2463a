#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class QueueListPresenter;
class QAbstractItemModel;
class QLabel;
class QModelIndex;
class QScrollArea;
class QueueRow;
class QVBoxLayout;

// The queue section of the main window: a divider, the re-download note, the rows in display
// order (running, waiting, then finished and failed) in a scrolling list at most 200 pixels tall,
// the one-at-a-time notice and "clear finished". An empty queue shows no section at all.
//
// The rows follow the presenter's own signals, one row widget per model row: an inserted item adds
// its row, a removed one takes its row away, a progress tick or state change updates that one
// row, and an item that changes group moves its row; no change rebuilds the list. The list takes
// the height the window's layout gives it, down to one row, and scrolls the rest.
class QueueListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QueueListView)

public:
    QueueListView(QueueListPresenter *presenter, QWidget *parent = nullptr);

    // The rows top to bottom.
    QList<QueueRow *> rows() const;
    QString notice() const;
    bool offersClearFinished() const;
    // The scrolling part that holds the rows.
    QScrollArea *rowsArea() const { return m_scroll; }

private:
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void updateRows(int first, int last);
    void reorderRows();
    void rebuildRows();
    void updateSelection();
    void refresh();
    void fitHeight();
    QueueRow *rowAt(int position) const;

    QueueListPresenter *m_presenter;
    QAbstractItemModel *m_rows;
    QLabel *m_skipNote;
    QScrollArea *m_scroll;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rowsColumn;
    QLabel *m_notice;
    QWidget *m_clearRow;
    // A row and its divider per model row, in the presenter's order.
    QList<QWidget *> m_boxes;
    QUuid m_selectedId;
};
