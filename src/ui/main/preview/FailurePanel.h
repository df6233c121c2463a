#pragma once

#include <QWidget>

class Defaults;
class HuePulse;
class QPushButton;

// Shown in the preview's media slot for a file the player cannot play: a crossed-out play symbol
// and a line pointing at the help window.
class FailurePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FailurePanel)

public:
    // The "help/faq" button pulses with the footer's button while the newest download failed.
    // settings: where the help window is told it was opened from an error.
    FailurePanel(HuePulse *helpPulse, Defaults &settings, QWidget *parent = nullptr);

    QPushButton *helpButton() const { return m_help; }

Q_SIGNALS:
    // "help/faq" was pressed: the help window, no section asked for.
    void helpRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshHelpColor();

    HuePulse *m_helpPulse;
    QPushButton *m_help;
};
