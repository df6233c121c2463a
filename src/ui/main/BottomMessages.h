#pragma once

#include <QWidget>

class BottomMessagesPresenter;
class QLabel;
class QPushButton;

// The lines under the action buttons, each shown only while it has content: the short "already
// in queue" notice, the duplicate banner of an already logged address, and the one-time tagging
// message.
class BottomMessages final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomMessages)

public:
    BottomMessages(BottomMessagesPresenter *presenter, QWidget *parent = nullptr);

private:
    void refresh();

    BottomMessagesPresenter *m_presenter;
    QLabel *m_duplicateMessage;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QPushButton *m_reveal;
    QPushButton *m_again;
    QPushButton *m_cancel;
    QLabel *m_taggingMessage;
};
