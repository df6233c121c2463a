/*
 * Shows the presenter's three messages in one column: the queue notice, the duplicate banner with
 * its buttons, and the tagging message. The widget keeps no message state of its own: the
 * presenter's changed signal leads to refresh, which reads everything again and sets text, colour
 * and visibility. Button clicks go straight to the presenter, and the banner disappears only
 * because the presenter then drops its entry and signals back.
 */
#include "ui/main/BottomMessages.h"

#include "ui/main/BottomMessagesPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

// Members are initialised in the order the class declares them, so m_banner has to stay declared
// before the label and buttons that take it as their parent.
BottomMessages::BottomMessages(BottomMessagesPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_duplicateMessage(MainStyle::label({}, 11, Tone::Secondary, QFont::Normal, this))
    , m_banner(new QWidget(this))
    , m_bannerText(MainStyle::label({}, 11, Tone::Primary, QFont::Normal, m_banner))
    , m_reveal(MainStyle::plainButton(QStringLiteral("show in folder"), 10, Tone::Accent, QFont::Normal, m_banner))
    , m_again(MainStyle::plainButton({}, 10, Tone::Accent, QFont::Normal, m_banner))
    , m_cancel(MainStyle::plainButton(QStringLiteral("cancel"), 10, Tone::Secondary, QFont::Normal, m_banner))
    , m_taggingMessage(MainStyle::label({}, 11, Tone::Secondary, QFont::Normal, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(4);
    m_duplicateMessage->setObjectName(QStringLiteral("duplicateMessage"));
    column->addWidget(m_duplicateMessage, 0, Qt::AlignHCenter);

    auto *bannerColumn = new QVBoxLayout(m_banner);
    bannerColumn->setContentsMargins(0, 0, 0, 4);
    bannerColumn->setSpacing(5);
    m_bannerText->setObjectName(QStringLiteral("duplicateBanner"));
    m_bannerText->setWordWrap(true);
    bannerColumn->addWidget(m_bannerText);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_reveal->setObjectName(QStringLiteral("showInFolder"));
    m_again->setObjectName(QStringLiteral("downloadAgain"));
    m_cancel->setObjectName(QStringLiteral("cancelDuplicate"));
    buttons->addWidget(m_reveal);
    buttons->addWidget(m_again);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    bannerColumn->addLayout(buttons);
    column->addWidget(m_banner);

    // Centred as text over the column's whole width: a layout that centres a wrapping label
    // gives it one line's height, and its second line is cut.
    m_taggingMessage->setWordWrap(true);
    m_taggingMessage->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_taggingMessage);

    connect(m_reveal, &QPushButton::clicked, m_presenter, &BottomMessagesPresenter::revealDuplicate);
    connect(m_again, &QPushButton::clicked, m_presenter, &BottomMessagesPresenter::downloadAgain);
    connect(m_cancel, &QPushButton::clicked, m_presenter, &BottomMessagesPresenter::dismissDuplicate);
    connect(m_presenter, &BottomMessagesPresenter::changed, this, &BottomMessages::refresh);
    // The presenter may already hold a message, and without this first pass the empty labels and
    // the banner would be visible until the first change.
    refresh();
}

void BottomMessages::refresh()
{
    m_duplicateMessage->setText(m_presenter->duplicateMessage());
    // A hidden widget takes no room in the layout, so an absent message leaves no gap.
    m_duplicateMessage->setVisible(!m_presenter->duplicateMessage().isEmpty());

    const bool shown = m_presenter->duplicateEntry().has_value();
    // The path outlives a dismissed banner, so this can be true while nothing is shown; it counts
    // only together with an entry.
    const bool fileFound = m_presenter->duplicateFilePath().has_value();
    m_banner->setVisible(shown);
    if (shown) {
        m_bannerText->setText(m_presenter->duplicateBannerText());
        // With the file found, the text is plain and downloading again is the quiet choice beside
        // "show in folder". With no file, the text turns orange, the folder button goes and
        // "re-download" takes the accent colour.
        MainStyle::setTone(m_bannerText, fileFound ? Tone::Primary : Tone::Orange);
        m_reveal->setVisible(fileFound);
        m_again->setText(fileFound ? QStringLiteral("download again anyway") : QStringLiteral("re-download"));
        MainStyle::setTone(m_again, fileFound ? Tone::Secondary : Tone::Accent);
    }

    m_taggingMessage->setText(m_presenter->taggingMessage());
    m_taggingMessage->setVisible(!m_presenter->taggingMessage().isEmpty());
}
