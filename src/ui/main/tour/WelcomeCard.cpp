/*
 * Builds a dimmed layer over the parent with a centred card in it. The buttons only call the tour;
 * the layer does not hide itself on a click but asks cardVisible again whenever the position
 * changes. paintEvent draws the dimming, and the card, as a child widget, is drawn above it.
 */
#include "ui/main/tour/WelcomeCard.h"

#include "ui/main/rules/GuidedTour.h"
#include "ui/widgets/MainStyle.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

WelcomeCard::WelcomeCard(GuidedTour *tour, QWidget *parent)
    : ParentOverlay(parent)
    , m_takeTour(MainStyle::prominentButton(QStringLiteral("take the tour →")))
    , m_skip(MainStyle::plainButton(QStringLiteral("skip"), 11, MainStyle::Tone::Secondary))
{
    setObjectName(QStringLiteral("welcomeCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 40, 40, 40);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("card"));
    card->setAutoFillBackground(false);
    // QLabel is a QFrame too, so without the object name the labels in the card would also get
    // this background and the round corners.
    card->setStyleSheet(QStringLiteral("QFrame#card { background: palette(window); border-radius: 12px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 8);
    // The card takes ownership of the effect.
    card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    QLabel *title = MainStyle::label(QStringLiteral("welcome to Corvantis!"), 15, MainStyle::Tone::Primary, QFont::DemiBold, card);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto *points = new QVBoxLayout;
    points->setSpacing(4);
    for (const QString &line : {QStringLiteral("Corvantis does three things:"), QStringLiteral("1.  downloads media for you"),
                                QStringLiteral("2.  tracks the source of everything automatically"),
                                QStringLiteral("3.  generates source reports from your video edits")})
        points->addWidget(MainStyle::label(line, 12, MainStyle::Tone::Secondary, QFont::Normal, card));
    column->addLayout(points);
    column->addWidget(MainStyle::label(QStringLiteral("let's see how it works."), 12, MainStyle::Tone::Secondary,
                                       QFont::Normal, card),
                      0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    // Both buttons were made in the initializer list, before the card existed; from here on the
    // card owns them.
    m_takeTour->setParent(card);
    m_takeTour->setFont(MainStyle::font(12, QFont::Medium));
    m_skip->setParent(card);
    buttons->addWidget(m_takeTour);
    buttons->addWidget(m_skip);
    buttons->addStretch();
    column->addLayout(buttons);

    outer->addStretch();
    // The equal stretches above and below centre the card vertically, and the alignment keeps it
    // at its own width instead of filling the row.
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();

    connect(m_takeTour, &QPushButton::clicked, tour, &GuidedTour::takeTour);
    connect(m_skip, &QPushButton::clicked, tour, &GuidedTour::skipCard);
    connect(tour, &GuidedTour::positionChanged, this, [this, tour] { setVisible(tour->cardVisible()); });
    // The connection above covers later changes only, so the starting state is set here.
    setVisible(tour->cardVisible());
}

// Unlike SkipHint, this layer does not let the mouse through, so clicks beside the card do not
// reach the widgets it covers.
void WelcomeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 46)); // black at 0.18
}
