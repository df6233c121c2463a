/*
 * Lays out a tour banner as a stretching text column beside a fixed block of buttons, and paints
 * the accent colour behind both. The labels and buttons made here get their colour from
 * paintWhite(), which puts the opacity into the palette's text colours, so no graphics effect is
 * needed.
 */
#include "ui/widgets/TourBannerFrame.h"

#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *bannerButton(const QString &text, int pixelSize, QFont::Weight weight, qreal opacity, QWidget *parent)
{
    QPushButton *button = MainStyle::plainButton(text, pixelSize, MainStyle::Tone::Primary, weight, parent);
    // Comes after the button is made, because paintWhite() changes a copy of the palette the
    // widget already has.
    TourBannerFrame::paintWhite(button, opacity);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

TourBannerFrame::TourBannerFrame(QWidget *parent)
    : QWidget(parent)
    , m_texts(new QVBoxLayout)
    , m_column(new QVBoxLayout)
    , m_row(new QHBoxLayout)
    , m_next(bannerButton(QStringLiteral("next →"), 12, QFont::DemiBold, 1.0, this))
    , m_prev(bannerButton(QStringLiteral("← prev"), 11, QFont::Normal, 0.65, this))
    , m_skip(bannerButton(QStringLiteral("skip tour"), 11, QFont::Normal, 0.55, this))
{
    // The three layouts made above have no parent until they are added here; from then on they
    // belong to this widget's layout.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    m_texts->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_texts, 1);
    row->addSpacing(8);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    m_column->setSpacing(4);
    m_column->addWidget(m_next, 0, Qt::AlignRight);
    buttons->addLayout(m_column);
    m_row->setSpacing(10);
    m_row->addWidget(m_prev);
    m_row->addWidget(m_skip);
    buttons->addLayout(m_row);
    // An alignment can only be set on a layout that has already been added, so this follows
    // addLayout(), as does the one for the whole block below.
    buttons->setAlignment(m_row, Qt::AlignRight);
    buttons->addStretch();
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignTop);
}

QPushButton *TourBannerFrame::addButton(Place place, const QString &text, int pixelSize, QFont::Weight weight,
                                        qreal opacity)
{
    QPushButton *button = bannerButton(text, pixelSize, weight, opacity, this);
    if (place == Place::Column)
        m_column->addWidget(button, 0, Qt::AlignRight);
    else
        m_row->addWidget(button);
    return button;
}

QLabel *TourBannerFrame::addTextLine(int pixelSize, qreal opacity)
{
    auto *label = new QLabel(this);
    // A line with markup of its own sets its format; the rest show their text as it stands.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(MainStyle::font(pixelSize));
    TourBannerFrame::paintWhite(label, opacity);
    m_texts->addWidget(label);
    return label;
}

void TourBannerFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill = MainStyle::color(this, MainStyle::Tone::Accent);
    // Slightly see-through, so what lies behind the banner tints it.
    fill.setAlphaF(0.88f);
    painter.fillRect(rect(), fill);
}

void TourBannerFrame::paintWhite(QWidget *w, qreal opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(float(opacity));
    QPalette palette = w->palette();
    // Labels draw with WindowText and buttons with ButtonText; setting these roles together lets
    // one function serve both.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    w->setPalette(palette);
}
