/*
 * Switches the bar between two faces according to the model's number of checked entries, and turns
 * clicks into signals or a log export. Model signals lead to refresh(), which sets every text and
 * visibility anew from the model, so the bar keeps no count of its own. The actions menu is filled
 * each time it opens.
 */
#include "ui/history/HistoryBottomBar.h"

#include "core/base/Defaults.h"
#include "core/history/ProxyQueueManager.h"
#include "core/records/CSVLogger.h"
#include "core/records/Library.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryRowMenu.h"
#include "ui/history/RowMenuRender.h"
#include "ui/widgets/FileDialogs.h"
#include "ui/widgets/MainStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using MainStyle::Tone;

namespace {

// The "generate proxy" items: the three tiers in the formats of the user's presets, then the two
// audio formats. The presets are read when the items are made.
void addProxyFormatItems(QMenu *menu, const Defaults &defaults,
                         const std::function<void(const QString &tier, ProxyQueueManager::Format format)> &generate)
{
    const std::array<QString, 3> presets{defaults.proxyPreset(1), defaults.proxyPreset(2), defaults.proxyPreset(3)};
    // The callback is copied into the menu's handler, because an item is chosen after this
    // function has returned. Whatever the callback captures must therefore last as long as the
    // items.
    RowMenuRender::fill(menu, HistoryRowMenu::proxyItems(presets),
                        [generate](const HistoryRowMenu::Item &item) { generate(item.tier, item.format); });
}

} // namespace

HistoryBottomBar::HistoryBottomBar(HistoryListModel *model, const Defaults &settings, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_export(new QPushButton(QStringLiteral("export history log"), this))
    , m_count(MainStyle::label(QString(), 10, Tone::Secondary))
    , m_actions(new QToolButton(this))
    , m_summary(MainStyle::label(QString(), 10, Tone::Accent))
    , m_clear(MainStyle::plainButton(QStringLiteral("clear"), 10, Tone::Tertiary))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    m_export->setFont(MainStyle::font(11));
    // In a dialog, an auto-default button could be pressed by the Enter key; the export should
    // start only when asked for.
    m_export->setAutoDefault(false);
    layout->addWidget(m_export);
    // The button has no action of its own: pressing it opens the menu at once.
    m_actions->setPopupMode(QToolButton::InstantPopup);
    m_actions->setFont(MainStyle::font(11));
    auto *menu = new QMenu(m_actions);
    m_actions->setMenu(menu);
    layout->addWidget(m_actions);
    layout->addStretch(1);
    // The labels and the clear button were made without a parent; adding them to the layout makes
    // them children of the bar, which then owns them.
    layout->addWidget(m_count);
    layout->addWidget(m_summary);
    layout->addWidget(m_clear);

    // Keeps the address of the settings, not a copy, so they must outlive the bar. In return, each
    // opening offers the presets as they are then, and the number in the items matches the entries
    // checked at that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, settings = &settings] {
        const qsizetype n = m_model->checkedCount();
        // Without this, every opening would add the whole set of items again below the old ones.
        menu->clear();
        menu->addAction(QStringLiteral("edit project-label of (%1)...").arg(n), this,
                        &HistoryBottomBar::batchLabelRequested);
        menu->addAction(QStringLiteral("export selected credits (%1)...").arg(n), this,
                        &HistoryBottomBar::creditsRequested);
        menu->addSeparator();
        addProxyFormatItems(menu->addMenu(QStringLiteral("generate proxy (%1)").arg(n)), *settings,
                            [this](const QString &tier, ProxyQueueManager::Format format) {
                                Q_EMIT proxiesRequested(tier, format);
                            });
        menu->addSeparator();
        menu->addAction(QStringLiteral("re-download selected (%1)...").arg(n), this,
                        &HistoryBottomBar::redownloadRequested);
        menu->addSeparator();
        menu->addAction(QStringLiteral("export full history log"), this, [this] { exportHistoryLog(); });
    });
    connect(m_export, &QPushButton::clicked, this, [this] { exportHistoryLog(); });
    connect(m_clear, &QPushButton::clicked, m_model, &HistoryListModel::clearChecks);
    connect(m_model, &HistoryListModel::checksChanged, this, &HistoryBottomBar::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryBottomBar::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &HistoryBottomBar::refresh);
    connect(m_model, &HistoryListModel::partialChanged, this, &HistoryBottomBar::refresh);
    refresh();
}

void HistoryBottomBar::refresh()
{
    // With 0 checked, the export button and the log count show; with 3, they give way to "actions
    // (3)...", the summary and "clear". Texts are set even on hidden widgets, so nothing stale
    // appears when the faces change.
    const qsizetype checked = m_model->checkedCount();
    const bool selecting = checked > 0;
    // The newest rows shown ahead of the whole read are not the log's count.
    m_count->setText(m_model->partial() ? QStringLiteral("loading history...")
                                        : QStringLiteral("%1 downloads logged").arg(m_model->entries().size()));
    m_count->setVisible(!selecting);
    m_export->setVisible(!selecting);
    m_actions->setText(QStringLiteral("actions (%1)...").arg(checked));
    m_actions->setVisible(selecting);
    m_summary->setText(m_model->selectionSummary());
    m_summary->setVisible(selecting);
    m_clear->setVisible(selecting);
}

// Serves both the button and the menu item, and ignores the checks: the whole log is copied. The
// handler captures the log's address instead of the bar, so the log has to be alive when a path is
// chosen.
void HistoryBottomBar::exportHistoryLog()
{
    // A cancelled dialog or a copy that fails ends quietly; the copy replaces a confirmed file
    // only once it is complete.
    FileDialogs::chooseSaveFileOfType(this, CSVLogger::exportProposedName,
                                      QStringLiteral("comma-separated values (*.csv)"), CSVLogger::exportMessage,
                                      [log = &m_model->library().log()](const QString &path) { log->exportCSV(path); });
}
