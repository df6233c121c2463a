#pragma once

#include <QWidget>

class HistoryListModel;
class QCheckBox;
class QAbstractButton;
class QAbstractScrollArea;

// The pinned header over the history rows: the select-all checkbox, the five sort buttons with
// the active column's arrow, and the "right-click / or drag" hint. Shows the model's sort and
// checks; its clicks go to the model. GUI thread, owned by the history tab.
class HistoryHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryHeader)

public:
    explicit HistoryHeader(HistoryListModel *model, QWidget *parent = nullptr);

    QCheckBox *selectAll() const { return m_selectAll; }
    QAbstractButton *sortButton(int column) const { return m_buttons.at(column); }
    // Keeps the titles over the columns of `rows`, which sits below at the header's width: the
    // header gives up what the list's frame and vertical scroll bar take from its rows.
    void alignWith(QAbstractScrollArea *rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void followRows();

    QAbstractScrollArea *m_rows = nullptr;

    HistoryListModel *m_model;
    QCheckBox *m_selectAll;
    QList<QAbstractButton *> m_buttons;
};
