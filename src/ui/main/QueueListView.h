#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class MainWindowModel;
class QLabel;
class QPushButton;
class QScrollArea;
class QueueRow;
class QVBoxLayout;

// The queue section of the main window: a divider, the re-download note, the rows in display
// order (running, waiting, then finished and failed) in a list at most 200 pixels tall, the
// one-at-a-time notice and "clear finished". An empty queue shows no section at all.
class QueueListView : public QWidget
{
    Q_OBJECT

public:
    QueueListView(MainWindowModel *model, QWidget *parent = nullptr);

    // The rows top to bottom.
    QList<QueueRow *> rows() const;
    QString notice() const;
    bool offersClearFinished() const;

private:
    void refresh();

    MainWindowModel *m_model;
    QLabel *m_skipNote;
    QScrollArea *m_scroll;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rowsColumn;
    QLabel *m_notice;
    QWidget *m_clearRow;
    QHash<QUuid, QueueRow *> m_rowOf;
};
