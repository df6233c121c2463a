#pragma once

#include <QWidget>

class MainWindowModel;
class QPushButton;

// The row under the queue: "history & reports" and the download button (also Ctrl+Return).
class ActionButtons : public QWidget
{
    Q_OBJECT

public:
    ActionButtons(MainWindowModel *model, QWidget *parent = nullptr);

    QPushButton *downloadButton() const { return m_download; }

private:
    void refresh();

    MainWindowModel *m_model;
    QPushButton *m_history;
    QPushButton *m_download;
};
