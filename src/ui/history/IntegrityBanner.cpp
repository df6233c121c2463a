/*
 * Shows a one-line summary of the library's integrity, with a button that opens a popover on the
 * orphans. The watcher's signal makes refresh() read the summary again and set texts and
 * visibility, including whether the whole banner shows, so the banner hides itself but is not
 * destroyed.
 */
#include "ui/history/IntegrityBanner.h"

#include "core/history/LibraryBannerText.h"
#include "core/media/LibraryWatcher.h"
#include "ui/history/BannerStyle.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using MainStyle::Tone;

IntegrityBanner::IntegrityBanner(HistoryTabPresenter *presenter, QWidget *parent)
    : QFrame(parent)
    , m_presenter(presenter)
    , m_title(MainStyle::label(QString(), 11))
    , m_missing(MainStyle::label(QString(), 10, Tone::Secondary))
    , m_orphans(MainStyle::plainButton(QString(), 10, Tone::Secondary))
{
    BannerStyle::tint(this, QStringLiteral("integrityBanner"), QStringLiteral("rgba(255,149,0,20)"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(8);
    layout->addWidget(BannerStyle::symbol(Symbol::ChecklistUnchecked, this));
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_missing);
    layout->addWidget(m_orphans);
    connect(m_orphans, &QPushButton::clicked, this, &IntegrityBanner::openPopover);
    connect(&m_presenter->watcher(), &LibraryWatcher::integritySummaryChanged, this, &IntegrityBanner::refresh);
    // The labels start empty, and a signal that led to this banner being built is not delivered to
    // a connection made while it is being emitted.
    refresh();
}

void IntegrityBanner::openPopover()
{
    if (!m_popover)
        m_popover = new OrphanPopover(m_presenter, this);
    // Content comes before size, and size before position, because the position uses the popover's
    // width.
    m_popover->rebuild();
    m_popover->adjustSize();
    // Lines up the right edges: a button 80 wide and a popover 200 wide give x = -120 from the
    // button's left.
    const QPoint below = m_orphans->mapToGlobal(QPoint(m_orphans->width() - m_popover->width(), m_orphans->height()));
    m_popover->move(below);
    m_popover->show();
}

void IntegrityBanner::refresh()
{
    const LibraryIntegritySummary &summary = m_presenter->watcher().integritySummary();
    m_title->setText(LibraryBannerText::integrityTitle(summary));
    m_missing->setText(LibraryBannerText::missingFilesText(summary));
    m_missing->setVisible(summary.missingLoggedFiles >= 1);
    m_orphans->setText(LibraryBannerText::orphansText(summary));
    m_orphans->setVisible(summary.orphanedMetadata >= 1);
    const bool shown = LibraryBannerText::showsIntegrityBanner(summary);
    setVisible(shown);
    // Only an open popover is updated; a closed one is rebuilt by openPopover.
    if (m_popover && m_popover->isVisible()) {
        if (shown)
            m_popover->rebuild();
        else
            m_popover->hide();
    }
}
