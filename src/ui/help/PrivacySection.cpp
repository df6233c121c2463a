/*
 * Builds the help page's privacy block from PrivacyTexts and opens the details sheet on request.
 * The presenter is asked about an updater twice: at construction, where the answer decides whether
 * the settings row exists, and at each opening, where it is passed to the sheet. The sheet is held
 * by a guarded pointer that turns null when the sheet deletes itself, which is what allows the
 * next opening.
 */
#include "ui/help/PrivacySection.h"

#include "ui/help/HelpBlocks.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpTexts.h"
#include "ui/help/PrivacyDetailsView.h"
#include "ui/help/PrivacyTexts.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

QLabel *small(const QString &text, QWidget *parent)
{
    QLabel *label = MainStyle::label(text, 11, Tone::Secondary, QFont::Normal, parent);
    label->setWordWrap(true);
    return label;
}

QPushButton *link(const QString &text, QWidget *parent)
{
    return MainStyle::plainButton(text, 11, Tone::Secondary, QFont::DemiBold, parent);
}

} // namespace

PrivacySection::PrivacySection(HelpPagePresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
{
    QVBoxLayout *layout = HelpBlocks::column(this, 8);
    layout->addWidget(HelpBlocks::heading(HelpTexts::privacyHeading, this));
    layout->addWidget(small(PrivacyTexts::introParagraph(), this));
    layout->addWidget(small(PrivacyTexts::connectsLine(), this));

    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("privacyBullets"));
    QVBoxLayout *rows = HelpBlocks::column(list, 4);
    for (const QString &bullet : PrivacyTexts::bullets())
        rows->addWidget(small(bullet, list));
    if (m_presenter->hasAppUpdater()) {
        auto *line = new QWidget(list);
        auto *across = new QHBoxLayout(line);
        across->setContentsMargins(0, 0, 0, 0);
        across->setSpacing(4);
        // Unlike the labels from small(), this one is not set to wrap, so the link can follow the
        // text on the same baseline.
        across->addWidget(MainStyle::label(PrivacyTexts::updateBullet(), 11, Tone::Secondary, QFont::Normal, line), 0,
                          Qt::AlignBaseline);
        m_settingsLink = link(PrivacyTexts::settingsLink, line);
        across->addWidget(m_settingsLink, 0, Qt::AlignBaseline);
        across->addStretch(1);
        rows->addWidget(line);
        connect(m_settingsLink, &QPushButton::clicked, m_presenter, &HelpPagePresenter::openSettings);
    }
    layout->addWidget(list);

    m_detailsLink = link(PrivacyTexts::detailsLink, this);
    layout->addWidget(m_detailsLink, 0, Qt::AlignLeft);
    connect(m_detailsLink, &QPushButton::clicked, this, &PrivacySection::openDetails);
}

void PrivacySection::openDetails()
{
    // While a sheet exists, another press changes nothing.
    if (m_sheet)
        return;
    // The top-level window is the parent, so the sheet's window modality blocks the help window.
    m_sheet = new PrivacyDetailsView(m_presenter->hasAppUpdater(), window());
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so no nested event loop runs here.
    m_sheet->open();
}

PrivacyDetailsView *PrivacySection::detailsSheet() const
{
    return m_sheet;
}
