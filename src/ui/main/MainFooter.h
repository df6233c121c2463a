#pragma once

#include <QWidget>

class MainWindowPresenter;
class QPushButton;

// The window's last line: a link to the maker's page and the "help/faq" button, which turns to
// the accent colour while the newest download has failed.
class MainFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainFooter)

public:
    MainFooter(MainWindowPresenter *presenter, QWidget *parent = nullptr);

private:
    void refresh();

    MainWindowPresenter *m_presenter;
    QPushButton *m_help;
};
