#pragma once

#include <QWidget>

class AddressEntryPresenter;
class MainWindowPresenter;
class QPushButton;

// The row under the queue: "history & reports" and the download button (also Ctrl+Return).
class ActionButtons final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionButtons)

public:
    ActionButtons(MainWindowPresenter *window, AddressEntryPresenter *entry, QWidget *parent = nullptr);

    QPushButton *downloadButton() const { return m_download; }

private:
    void refresh();

    MainWindowPresenter *m_window;
    AddressEntryPresenter *m_entry;
    QPushButton *m_history;
    QPushButton *m_download;
};
