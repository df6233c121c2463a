/*
 * Keeps a banner in step with the library watcher's list of unlogged files. The adopt and dismiss
 * buttons call the presenter directly and change nothing in the banner themselves; the text and
 * visibility follow when the watcher signals that its list changed.
 */
#include "ui/history/WatcherBanner.h"

#include "core/history/LibraryBannerText.h"
#include "core/media/LibraryWatcher.h"
#include "ui/history/BannerStyle.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using MainStyle::Tone;

WatcherBanner::WatcherBanner(HistoryTabPresenter *presenter, QWidget *parent)
    : QFrame(parent)
    , m_presenter(presenter)
    , m_message(MainStyle::label(QString(), 11))
    , m_adopt(MainStyle::plainButton(QStringLiteral("adopt"), 11, Tone::Accent))
    , m_dismiss(MainStyle::plainButton(QStringLiteral("✕"), 9, Tone::Secondary))
{
    BannerStyle::tint(this, QStringLiteral("watcherBanner"), QStringLiteral("rgba(10,132,255,18)"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(8);
    // Adding widgets to this layout also makes the banner their parent, which gives the label and
    // buttons created without one an owner.
    layout->addWidget(BannerStyle::symbol(Symbol::TrayAndArrowDown, this));
    layout->addWidget(m_message);
    layout->addStretch(1);
    layout->addWidget(m_adopt);
    layout->addWidget(m_dismiss);
    m_dismiss->setToolTip(QStringLiteral("dismiss"));
    connect(m_adopt, &QPushButton::clicked, m_presenter, &HistoryTabPresenter::adoptUnlogged);
    connect(m_dismiss, &QPushButton::clicked, m_presenter, &HistoryTabPresenter::dismissUnlogged);
    connect(&m_presenter->watcher(), &LibraryWatcher::unloggedFilesChanged, this, &WatcherBanner::refresh);
    // The signal covers later changes, so files already found before construction need this first
    // call.
    refresh();
}

void WatcherBanner::refresh()
{
    const qsizetype count = m_presenter->watcher().unloggedFiles().size();
    m_message->setText(LibraryBannerText::watcherMessage(count));
    // A count of zero hides the whole banner, and the next non-empty list shows it again.
    setVisible(count > 0);
}
