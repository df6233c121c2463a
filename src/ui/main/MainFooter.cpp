/*
 * Lays out the link and the help button in one row and recolours the button as the error state
 * changes. Queue changes and pulse ticks both lead to refresh(), which reads the state afresh and
 * keeps nothing between calls.
 */
#include "ui/main/MainFooter.h"

#include "core/report/MakerPage.h"
#include "ui/main/MainWindowPresenter.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/widgets/HuePulse.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using MainStyle::Tone;

MainFooter::MainFooter(MainWindowPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_help(MainStyle::plainButton(QStringLiteral("help/faq"), 10, Tone::Secondary, QFont::Normal, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 24, 12);
    const QUrl page = ProjectAnalysis::makerPage();
    QLabel *link = MainStyle::label({}, 10, Tone::Tertiary, QFont::Normal, this);
    link->setTextFormat(Qt::RichText);
    // All three values go in with one arg() call, so a sequence such as %20 in the encoded address
    // is not taken for a placeholder. Without its scheme the address still starts with two
    // slashes, which mid(2) drops: "//host/page" is shown as "host/page".
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
                      .arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                           MainStyle::color(this, Tone::Tertiary).name(QColor::HexArgb),
                           page.toString(QUrl::RemoveScheme).mid(2).toHtmlEscaped()));
    link->setOpenExternalLinks(true);
    row->addWidget(link);
    row->addStretch(1);
    m_help->setObjectName(QStringLiteral("helpButton"));
    row->addWidget(m_help);

    connect(m_help, &QPushButton::clicked, m_presenter, &MainWindowPresenter::openHelp);
    connect(m_presenter->queueList(), &QueueListPresenter::queueChanged, this, &MainFooter::refresh);
    connect(m_presenter->helpPulse(), &HuePulse::changed, this, &MainFooter::refresh);
    refresh();
}

void MainFooter::refresh()
{
    const HuePulse *pulse = m_presenter->helpPulse();
    QColor color;
    if (m_presenter->isErrorState()) {
        // In an error the pulse's colour is used only while it moves; at rest the button takes the
        // plain accent tone.
        if (!pulse->isAnimating()) {
            MainStyle::setTone(m_help, Tone::Accent);
            return;
        }
        color = pulse->color();
    } else {
        color = MainStyle::color(nullptr, Tone::Secondary);
        // Scales the tone's own opacity instead of replacing it: 0.5 becomes 0.2.
        color.setAlphaF(color.alphaF() * 0.4);
    }
    QPalette pal = m_help->palette();
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::WindowText, color);
    m_help->setPalette(pal);
}
