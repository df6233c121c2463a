#pragma once

#include <QFrame>

class HistoryTabPresenter;
class QLabel;
class QPushButton;

// The thin banner over the history list that shows the media files no record accounts for, as
// the library watcher found them. Hides itself while there are none. GUI thread, owned by the
// history tab.
class WatcherBanner final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatcherBanner)

public:
    explicit WatcherBanner(HistoryTabPresenter *presenter, QWidget *parent = nullptr);

    QLabel *message() const { return m_message; }
    QPushButton *adoptButton() const { return m_adopt; }
    QPushButton *dismissButton() const { return m_dismiss; }

private:
    void refresh();

    HistoryTabPresenter *m_presenter;
    QLabel *m_message;
    QPushButton *m_adopt;
    QPushButton *m_dismiss;
};
