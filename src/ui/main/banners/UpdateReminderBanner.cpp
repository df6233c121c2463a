/*
 * Lays out one row of icon, wrapping text and three buttons over a faint yellow wash. A click goes
 * straight to a slot of the reminder, and the row does not hide itself, so whoever made it has to
 * follow the reminder's visibility.
 */
#include "ui/main/banners/UpdateReminderBanner.h"

#include "ui/main/rules/UpdateReminder.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

UpdateReminderBanner::UpdateReminderBanner(UpdateReminder *reminder, QWidget *parent)
    : QWidget(parent)
    , m_checkNow(MainStyle::plainButton(QStringLiteral("check now"), 11, MainStyle::Tone::Accent))
    , m_turnOn(MainStyle::plainButton(QStringLiteral("turn on"), 11, MainStyle::Tone::Accent))
    , m_dismiss(MainStyle::plainButton(QStringLiteral("dismiss"), 11, MainStyle::Tone::Secondary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(Symbols::pixmap(Symbol::ArrowClockwiseCircle, Symbols::primary(this), 11, devicePixelRatioF()));
    row->addWidget(icon);
    QLabel *text = MainStyle::label(QStringLiteral("auto-updates are off. you may be running an outdated version."), 11,
                                    MainStyle::Tone::Primary, QFont::Normal, this);
    text->setWordWrap(true);
    // The stretch gives the text the spare width and leaves the buttons at the right edge.
    row->addWidget(text, 1);
    for (QPushButton *button : {m_checkNow, m_turnOn, m_dismiss}) {
        // The initialiser list named no parent for the buttons; from here the row owns them.
        button->setParent(this);
        row->addWidget(button);
    }
    connect(m_checkNow, &QPushButton::clicked, reminder, &UpdateReminder::checkNow);
    connect(m_turnOn, &QPushButton::clicked, reminder, &UpdateReminder::turnOn);
    connect(m_dismiss, &QPushButton::clicked, reminder, &UpdateReminder::dismiss);
}

void UpdateReminderBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor yellow(Qt::yellow);
    // At 12 % opacity whatever lies behind the row still shows through.
    yellow.setAlphaF(0.12f);
    painter.fillRect(rect(), yellow);
}
