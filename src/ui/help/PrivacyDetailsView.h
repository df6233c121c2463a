#pragma once

#include <QDialog>

class QPushButton;
class QScrollArea;

// The privacy details sheet over the help window: what stays on the machine, what is written into
// saved files and which outbound connections a firewall will see. Fixed at 480 by 520; the header
// with "done" stays in place while the body scrolls. Every text comes from PrivacyTexts, so each
// opening shows the same content.
//
// GUI thread. Made by the help page each time "more details" is pressed, deleted when it closes.
class PrivacyDetailsView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrivacyDetailsView)

public:
    // hasAppUpdater: whether the code host's row names the application's update checks.
    explicit PrivacyDetailsView(bool hasAppUpdater, QWidget *parent = nullptr);

    QPushButton *doneButton() const { return m_done; }
    QScrollArea *body() const { return m_body; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPushButton *m_done;
    QScrollArea *m_body;
};
