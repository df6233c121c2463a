#pragma once

#include "records/HistoryEntry.h"

#include <QListView>

class HistoryListModel;
class HistoryRowDelegate;
class QMenu;

// The rows of the history list: a list view over the window model that draws only the rows in
// view. A click on a row toggles its check; a press on the film icon drags the row's file out; a
// right-click on the film icon opens the row's menu. GUI thread, owned by the history tab.
class HistoryRowList : public QListView
{
    Q_OBJECT

public:
    explicit HistoryRowList(HistoryListModel *model, QWidget *parent = nullptr);

    HistoryRowDelegate *delegate() const { return m_delegate; }
    // The film icon's menu for the row; the caller owns it.
    QMenu *buildMenu(int row, QWidget *parent);

Q_SIGNALS:
    // "Edit Music Tags..." of a row's menu.
    void musicTagsRequested(const HistoryEntry &entry);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void popupMenu(int row, const QPoint &globalPos);

    HistoryListModel *m_model;
    HistoryRowDelegate *m_delegate;
    QPoint m_pressPos;
    int m_pressRow = -1;
    bool m_pressOnIcon = false;
};
