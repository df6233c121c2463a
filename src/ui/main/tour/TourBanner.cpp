#include "TourBanner.h"

#include "main/rules/GuidedTour.h"
#include "widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor white(qreal opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

void paintText(QWidget *w, const QColor &color)
{
    QPalette palette = w->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, color);
    w->setPalette(palette);
}

QPushButton *bannerButton(const QString &text, int pixelSize, QFont::Weight weight, qreal opacity)
{
    QPushButton *button = MainStyle::plainButton(text, pixelSize, MainStyle::Tone::Primary, weight);
    paintText(button, white(opacity));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

TourBanner::TourBanner(GuidedTour *tour, QWidget *parent)
    : QWidget(parent)
    , m_tour(tour)
    , m_text(new QLabel(this))
    , m_note(new QLabel(this))
    , m_next(bannerButton(QStringLiteral("next →"), 12, QFont::DemiBold, 1.0))
    , m_prev(bannerButton(QStringLiteral("← prev"), 11, QFont::Normal, 0.65))
    , m_skip(bannerButton(QStringLiteral("skip tour"), 11, QFont::Normal, 0.55))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_text->setTextFormat(Qt::MarkdownText);
    m_text->setWordWrap(true);
    m_text->setFont(MainStyle::font(12));
    paintText(m_text, white(1.0));
    m_note->setWordWrap(true);
    m_note->setFont(MainStyle::font(10));
    paintText(m_note, white(0.55));
    texts->addWidget(m_text);
    texts->addWidget(m_note);
    texts->addStretch();
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    m_next->setParent(this);
    buttons->addWidget(m_next, 0, Qt::AlignRight);
    auto *lower = new QHBoxLayout;
    lower->setSpacing(10);
    m_prev->setParent(this);
    m_skip->setParent(this);
    lower->addWidget(m_prev);
    lower->addWidget(m_skip);
    buttons->addLayout(lower);
    buttons->addStretch();
    row->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, tour, &GuidedTour::next);
    connect(m_prev, &QPushButton::clicked, tour, &GuidedTour::previous);
    connect(m_skip, &QPushButton::clicked, tour, &GuidedTour::skipTour);
    connect(tour, &GuidedTour::positionChanged, this, &TourBanner::refresh);
    refresh();
}

void TourBanner::refresh()
{
    const TourPosition position = m_tour->position();
    const TourBannerText text = tourBannerText(position);
    m_text->setText(text.text);
    m_note->setText(text.note);
    m_note->setVisible(!text.note.isEmpty());
    m_prev->setVisible(position.showPrev);
    setVisible(!text.text.isEmpty());
}

void TourBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill = MainStyle::color(this, MainStyle::Tone::Accent);
    fill.setAlphaF(0.88f);
    painter.fillRect(rect(), fill);
}
