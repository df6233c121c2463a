/*
 * Shows a short notice with a button set into its sentence. A click records in the settings that
 * help was opened from an error and only then emits helpRequested, so a directly connected
 * receiver already finds the flag set. The button's colour is worked out by refreshHelpColor, once
 * at the end of construction and again on each change the pulse reports.
 */
#include "ui/main/preview/FailurePanel.h"

#include "core/base/Defaults.h"
#include "ui/widgets/HuePulse.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

FailurePanel::FailurePanel(HuePulse *helpPulse, Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_helpPulse(helpPulse)
    , m_help(MainStyle::plainButton(QStringLiteral("help/faq"), 11, MainStyle::Tone::Accent, QFont::Medium))
{
    setMaximumHeight(100);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignCenter);

    auto *symbol = new QLabel(this);
    symbol->setPixmap(Symbols::pixmap(Symbol::PlaySlash, Symbols::tertiary(this), 20, devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);

    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    // The stretches at both ends hold the three pieces together in the centre. With no spacing
    // they read as one sentence, and the gaps are the spaces inside the texts.
    line->addStretch();
    line->addWidget(MainStyle::label(QStringLiteral("this format won't play in this preview pane. see the "), 11,
                                     MainStyle::Tone::Secondary));
    m_help->setParent(this);
    line->addWidget(m_help);
    line->addWidget(MainStyle::label(QStringLiteral(" for more info."), 11, MainStyle::Tone::Secondary));
    line->addStretch();
    column->addLayout(line);

    connect(m_help, &QPushButton::clicked, this, [this, settings = &settings] {
        settings->setHelpOpenedFromError(true);
        Q_EMIT helpRequested();
    });
    if (m_helpPulse)
        connect(m_helpPulse, &HuePulse::changed, this, &FailurePanel::refreshHelpColor);
    refreshHelpColor();
}

void FailurePanel::refreshHelpColor()
{
    // The pulse may be null or merely idle; in both cases the button falls back to the accent
    // colour.
    const bool pulsing = m_helpPulse && m_helpPulse->isAnimating();
    QPalette palette = m_help->palette();
    const QColor color = pulsing ? m_helpPulse->color() : MainStyle::color(nullptr, MainStyle::Tone::Accent);
    // Both text roles get the colour, so it holds whichever of them the style draws the label
    // with.
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    m_help->setPalette(palette);
}

void FailurePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = MainStyle::color(this, MainStyle::Tone::Primary);
    fill.setAlphaF(0.03f);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, fill);
}
