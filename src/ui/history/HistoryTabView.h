#pragma once

#include <QWidget>

class HistoryHeader;
class HistoryListModel;
class HistoryRowList;

// The history tab: the pinned column header over the row list. Shows the window model it is
// given and takes ownership of it. GUI thread, owned by the history window.
class HistoryTabView : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryTabView(HistoryListModel *model, QWidget *parent = nullptr);

    HistoryListModel *model() const { return m_model; }
    HistoryHeader *header() const { return m_header; }
    HistoryRowList *rows() const { return m_rows; }

private:
    HistoryListModel *m_model;
    HistoryHeader *m_header;
    HistoryRowList *m_rows;
};
