#pragma once

#include <QWidget>

class HelpPagePresenter;
class QPushButton;

// The help page's "Try a Sample Project" block: its heading, what the demo holds, and "load demo
// project", which runs the page model's sample project. GUI thread; a child of the help view.
class SampleProjectSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SampleProjectSection)

public:
    explicit SampleProjectSection(HelpPagePresenter *presenter, QWidget *parent = nullptr);

    QPushButton *loadButton() const { return m_load; }

private:
    QPushButton *m_load;
};
