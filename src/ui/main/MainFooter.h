#pragma once

#include <QWidget>

class MainWindowModel;
class QPushButton;

// The window's last line: a link to the maker's page and the "help/faq" button, which turns to
// the accent colour while the newest download has failed.
class MainFooter : public QWidget
{
    Q_OBJECT

public:
    MainFooter(MainWindowModel *model, QWidget *parent = nullptr);

private:
    void refresh();

    MainWindowModel *m_model;
    QPushButton *m_help;
};
