/*
 * Builds the history tab as one vertical column and keeps it in step with a presenter and a list
 * model. Signals from those two, the library and its watcher lead to a few refresh methods, which
 * read the current state afresh and switch or show parts to match. Parts that a window can do
 * without at first are made on demand, and each then finds its own place both in the layout and in
 * the keyboard order. List work is held back until the first paint. Sheets and dialogs open
 * without blocking and answer through callbacks or signals.
 */
#include "ui/history/HistoryTabView.h"

#include "core/history/LibraryBannerText.h"
#include "core/history/RedownloadPlan.h"
#include "core/media/LibraryWatcher.h"
#include "core/records/Library.h"
#include "core/records/OriginalSourceStore.h"
#include "ui/adoption/AdoptionSheets.h"
#include "ui/adoption/BatchAdoptView.h"
#include "ui/history/FailedSection.h"
#include "ui/history/HistoryBottomBar.h"
#include "ui/history/HistoryDivider.h"
#include "ui/history/HistoryEmptyState.h"
#include "ui/history/HistoryHeader.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryLocate.h"
#include "ui/history/HistoryRowList.h"
#include "ui/history/HistorySheets.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/HistoryToolbar.h"
#include "ui/history/IntegrityBanner.h"
#include "ui/history/MusicTagSheet.h"
#include "ui/history/WatcherBanner.h"
#include "ui/report/AttributionExportView.h"
#include "ui/shell/WindowNavigator.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/TabChain.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using MainStyle::Tone;

HistoryTabView::HistoryTabView(HistoryTabPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_tab(presenter)
    , m_model(presenter->list())
{
    m_tab->setParent(this);
    setAcceptDrops(true);
    // The style sheet in setDropTargeted selects the view by this name; the two have to match.
    setObjectName(QStringLiteral("historyTab"));

    m_toolbar = new HistoryToolbar(m_model, this);
    // Ctrl+F goes to the search, with what it holds selected to be typed over.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, m_toolbar, [search = m_toolbar->search()] {
        search->setFocus(Qt::ShortcutFocusReason);
        search->selectAll();
    });
    m_listArea = new QStackedWidget(this);
    m_loading = new QWidget(m_listArea);
    // A long log is read and put in order on workers: a fraction of a second with no rows.
    auto *loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(MainStyle::label(QStringLiteral("loading history..."), 12, Tone::Secondary, QFont::Normal, m_loading),
                             0, Qt::AlignCenter);
    m_list = new QWidget(m_listArea);
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    // The first page added to a stacked widget becomes its current one, so the loading page shows
    // until refreshListArea picks another.
    m_listArea->addWidget(m_loading);
    m_listArea->addWidget(m_list);

    m_bottom = new HistoryBottomBar(m_model, m_tab->settings(), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    m_bannersAfter = historyDivider(this);
    layout->addWidget(m_bannersAfter);
    layout->addWidget(m_listArea, 1);
    layout->addWidget(historyDivider(this));
    layout->addWidget(m_bottom);

    connect(m_tab, &HistoryTabPresenter::sourceFilterChanged, this, &HistoryTabView::refreshFilterBanner);
    connect(m_tab, &HistoryTabPresenter::failedChanged, this, &HistoryTabView::refreshListArea);
    // refreshListArea works out the page from the current state and not from the signal, so
    // several of these arriving for one change just repeat the same answer.
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryTabView::refreshListArea);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &HistoryTabView::refreshListArea);
    connect(m_model, &HistoryListModel::filesResolved, this, &HistoryTabView::refreshListArea);
    connect(&m_tab->library(), &Library::entriesChanged, this, &HistoryTabView::refreshListArea);
    connect(m_tab, &HistoryTabPresenter::adoptionChanged, this, &HistoryTabView::refreshAdoption);
    connect(m_tab, &HistoryTabPresenter::redownloadConfirmRequested, this, &HistoryTabView::askRedownload);
    connect(m_tab, &HistoryTabPresenter::timelineDropped, this, [navigator = &m_tab->navigator()](const QString &path) {
        navigator->showHistory(HistoryTab::SourceReport, path, false);
    });
    connect(m_tab, &HistoryTabPresenter::helpRequested, this,
            [navigator = &m_tab->navigator()](const QString &anchor) { navigator->showHelp(anchor); });
    connect(m_bottom, &HistoryBottomBar::redownloadRequested, m_tab, &HistoryTabPresenter::prepareRedownload);
    connect(m_bottom, &HistoryBottomBar::proxiesRequested, m_tab, &HistoryTabPresenter::batchGenerateProxy);
    connect(m_bottom, &HistoryBottomBar::creditsRequested, this, [this] {
        AttributionExportPresenter::Services services;
        services.lookup = [library = &m_tab->library()](const QString &videoId, const QString &filename) {
            return library->originalSources().lookup(videoId, filename);
        };
        auto *sheet = new AttributionExportView(m_model->checkedEntries(), m_tab->diagnostics(), std::move(services), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(m_bottom, &HistoryBottomBar::batchLabelRequested, this, [this] {
        auto *sheet = new BatchLabelSheet(int(m_model->checkedCount()), QString(), m_model->allLabels(),
                                          [this](const QString &label) { m_tab->applyBatchLabel(label); }, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(m_tab->locate(), &HistoryLocate::fileNotFound, this, &HistoryTabView::showFileNotFound);
    // Once built, each banner follows the watcher itself.
    connect(&m_tab->watcher(), &LibraryWatcher::unloggedFilesChanged, this, &HistoryTabView::refreshLibraryBanners);
    connect(&m_tab->watcher(), &LibraryWatcher::integritySummaryChanged, this, &HistoryTabView::refreshLibraryBanners);
    // Changes signalled before the connections above were made would be missed, so the present
    // state is read once here.
    refreshLibraryBanners();
    refreshFilterBanner();
    // Builds the rows itself when the model already holds arranged entries, hence the test of
    // m_rows before a build is queued.
    refreshListArea();
    // The rows stand behind "loading history..." (or the empty state) at first: built on the next
    // turn, so that the window's first turn does not wait for them. Not later: built over a model
    // that already holds a long list, the view lays its rows out at once, where an empty one takes
    // them in batches as they come.
    if (!m_rows)
        QMetaObject::invokeMethod(this, &HistoryTabView::buildList, Qt::QueuedConnection);
}

HistoryHeader *HistoryTabView::header()
{
    buildList();
    return m_header;
}

HistoryRowList *HistoryTabView::rows()
{
    buildList();
    return m_rows;
}

// Fills the list page once, whichever comes first: the queued call, refreshListArea with entries
// to show, or a caller of header() or rows().
void HistoryTabView::buildList()
{
    if (m_rows)
        return;
    m_header = new HistoryHeader(m_model, m_list);
    m_rows = new HistoryRowList(m_tab, m_list);
    m_header->alignWith(m_rows);
    auto *listLayout = static_cast<QVBoxLayout *>(m_list->layout());
    // These go to the end of the layout, so a failed section built earlier stays at index 0 above
    // the header.
    listLayout->addWidget(m_header);
    listLayout->addWidget(historyDivider(m_list));
    listLayout->addWidget(m_rows, 1);
    TabChain::placeAfter(m_header, lowestAboveRows());
    TabChain::placeAfter(m_rows, m_header);
    // Every opening builds a fresh sheet; closing it forgets it.
    connect(m_rows, &HistoryRowList::musicTagsRequested, this, [this](const HistoryEntry &entry) {
        auto *sheet = new MusicTagSheet(entry, m_model->resolvedFile(entry.id), m_tab->library().folder(),
                                        m_model->loggedNames(), m_tab->library().log(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
}

// Only builds banners and never hides one. The watcher banner comes first so that the integrity
// banner, when both fall due together, finds it and goes below it.
void HistoryTabView::refreshLibraryBanners()
{
    const LibraryWatcher &watcher = m_tab->watcher();
    if (!m_watcherBanner && !watcher.unloggedFiles().isEmpty())
        watcherBanner();
    if (!m_integrityBanner && LibraryBannerText::showsIntegrityBanner(watcher.integritySummary()))
        integrityBanner();
}

// Checked from the bottom up: with both banners built the answer is the integrity banner, with
// none it is the toolbar.
QWidget *HistoryTabView::lowestAboveList() const
{
    if (m_integrityBanner)
        return m_integrityBanner;
    if (m_watcherBanner)
        return m_watcherBanner;
    return m_toolbar;
}

QWidget *HistoryTabView::lowestAboveRows() const
{
    if (m_failed)
        return m_failed;
    // The column holds the box around the banner and its divider, so the parent is returned and
    // not the banner.
    if (m_filterBanner)
        return m_filterBanner->parentWidget();
    return lowestAboveList();
}

WatcherBanner *HistoryTabView::watcherBanner()
{
    if (!m_watcherBanner) {
        m_watcherBanner = new WatcherBanner(m_tab, this);
        // Right under the toolbar, above the integrity banner.
        auto *column = static_cast<QVBoxLayout *>(layout());
        // With the toolbar at index 0 and its divider at 1, the banner goes in at 2, and an
        // integrity banner already standing there moves to 3.
        column->insertWidget(column->indexOf(m_bannersAfter) + 1, m_watcherBanner);
        TabChain::placeAfter(m_watcherBanner, m_toolbar);
    }
    return m_watcherBanner;
}

IntegrityBanner *HistoryTabView::integrityBanner()
{
    if (!m_integrityBanner) {
        // Read before m_integrityBanner is set; afterwards lowestAboveList would return the new
        // banner itself, to be placed after itself.
        QWidget *const after = lowestAboveList();
        m_integrityBanner = new IntegrityBanner(m_tab, this);
        auto *column = static_cast<QVBoxLayout *>(layout());
        QWidget *above = m_watcherBanner ? static_cast<QWidget *>(m_watcherBanner) : m_bannersAfter;
        column->insertWidget(column->indexOf(above) + 1, m_integrityBanner);
        TabChain::placeAfter(m_integrityBanner, after);
    }
    return m_integrityBanner;
}

FailedSection *HistoryTabView::failedSection()
{
    if (!m_failed) {
        // Has to be read before m_failed is set, for the same reason as in integrityBanner().
        QWidget *const after = lowestAboveRows();
        m_failed = new FailedSection(m_tab, m_list);
        // Above the column header.
        static_cast<QVBoxLayout *>(m_list->layout())->insertWidget(0, m_failed);
        TabChain::placeAfter(m_failed, after);
        m_failed->setVisible(m_tab->showsFailedSection());
    }
    return m_failed;
}

// Adding a page to a stack that already has some leaves the current page alone, so asking for the
// empty state does not show it; refreshListArea does the switch.
HistoryEmptyState *HistoryTabView::emptyState()
{
    if (!m_empty) {
        m_empty = new HistoryEmptyState(m_listArea);
        m_listArea->addWidget(m_empty);
    }
    return m_empty;
}

QWidget *HistoryTabView::sourceFilterBanner()
{
    buildFilterBanner();
    return m_filterBanner;
}

QLabel *HistoryTabView::sourceFilterText()
{
    buildFilterBanner();
    return m_filterText;
}

QPushButton *HistoryTabView::clearFilterButton()
{
    buildFilterBanner();
    return m_clearFilter;
}

void HistoryTabView::buildFilterBanner()
{
    if (m_filterBanner)
        return;
    auto *filterBox = new QWidget(this);
    // Hidden explicitly, because a layout shows a new child of a visible parent unless it was
    // hidden on purpose. A getter can thus build the banner with no filter set.
    filterBox->hide();
    m_filterBanner = new QWidget(filterBox);
    m_filterBanner->setObjectName(QStringLiteral("sourceFilterBanner"));
    m_filterBanner->setStyleSheet(QStringLiteral("#sourceFilterBanner { background: rgba(0,122,255,18); }"));
    auto *filterLayout = new QHBoxLayout(m_filterBanner);
    filterLayout->setContentsMargins(16, 7, 16, 7);
    filterLayout->setSpacing(8);
    m_filterText = MainStyle::label(QString(), 11, Tone::Secondary, QFont::Normal, m_filterBanner);
    m_clearFilter = MainStyle::plainButton(QStringLiteral("clear filter"), 11, Tone::Accent, QFont::Normal, m_filterBanner);
    filterLayout->addWidget(m_filterText);
    filterLayout->addStretch(1);
    filterLayout->addWidget(m_clearFilter);
    auto *filterBoxLayout = new QVBoxLayout(filterBox);
    filterBoxLayout->setContentsMargins(0, 0, 0, 0);
    filterBoxLayout->setSpacing(0);
    filterBoxLayout->addWidget(m_filterBanner);
    filterBoxLayout->addWidget(historyDivider(filterBox));
    // Between the library banners and the list, where it always stood.
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Taking the index of the list area puts the box right above it however many library banners
    // exist.
    column->insertWidget(column->indexOf(m_listArea), filterBox);
    // lowestAboveRows would not do here: m_filterBanner is already set, so it could return this
    // very box.
    TabChain::placeAfter(filterBox, lowestAboveList());
    connect(m_clearFilter, &QPushButton::clicked, m_tab, &HistoryTabPresenter::clearSourceFilter);
}

QWidget *HistoryTabView::currentListArea() const
{
    return m_listArea->currentWidget();
}

// Picks one of three pages, the empty state before the others. With no entries, or while the model
// is still arranging those it has, the loading page stays up; otherwise the list does.
void HistoryTabView::refreshListArea()
{
    // The empty state waits for the first load, so a large library never flashes it.
    if (m_tab->showsEmptyState())
        m_listArea->setCurrentWidget(emptyState());
    else if (m_model->entries().isEmpty() || m_model->arranging())
        m_listArea->setCurrentWidget(m_loading);
    else {
        // The queued build may not have run yet, and the page should not come up without its rows.
        buildList();
        m_listArea->setCurrentWidget(m_list);
    }
    const bool failed = m_tab->showsFailedSection();
    if (failed || m_failed)
        failedSection()->setVisible(failed);
}

void HistoryTabView::refreshFilterBanner()
{
    const bool on = m_tab->sourceFilter().has_value();
    // Most openings never show a filter: its banner is built the first time one is set.
    if (!on && !m_filterBanner)
        return;
    buildFilterBanner();
    m_filterBanner->parentWidget()->setVisible(on);
    if (on)
        m_filterText->setText(m_tab->sourceFilterText());
}

// onShowing runs before the tab is painted, while onInView waits for paintEvent. The flag is set
// on each show, so a tab hidden and shown again goes through both once more.
void HistoryTabView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tab->onShowing();
    // The rest runs on workers: it waits for the tab's picture.
    m_shownUnpainted = true;
}

// Resetting the flag in the test lets one paint per show start the work, however many repaints
// follow. The zero timer runs it from the event loop, after this paint has returned.
void HistoryTabView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The list's work and the tab's wait for its picture (HistoryListModel::WorkStart); the list's
    // is released once, by the first.
    if (std::exchange(m_shownUnpainted, false))
        QTimer::singleShot(0, m_tab, [tab = m_tab, view = QPointer<HistoryTabView>(this)] {
            // This happens even if the tab was hidden before the timer fired; onInView below needs
            // it still visible.
            tab->list()->releaseWork();
            if (view && view->isVisible())
                tab->onInView();
        });
}

void HistoryTabView::setDropTargeted(bool on)
{
    setStyleSheet(on ? QStringLiteral("#historyTab { border: 2px solid palette(highlight); }") : QString());
}

void HistoryTabView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls()) {
        setDropTargeted(true);
        event->acceptProposedAction();
    }
}

void HistoryTabView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void HistoryTabView::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the highlight is cleared here as well.
    setDropTargeted(false);
    if (m_tab->handleDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Opens a sheet for each pending item the presenter holds. A sheet pointer that is set marks one
// as open, so a further adoptionChanged does not stack a second on it.
void HistoryTabView::refreshAdoption()
{
    const auto &external = m_tab->externalFileItem();
    if (external && !m_externalSheet) {
        // Shared by two callbacks: the sheet sets it when dismissed, and the finished handler
        // reads it. It stays false if the sheet ends in another way.
        auto dismissed = std::make_shared<bool>(false);
        auto *sheet = new ExternalFileAdoptionView(
            QFileInfo(external->path).fileName(), external->path, QString(),
            [dismissed] { *dismissed = true; }, m_tab->library(), m_tab->settings(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        m_externalSheet = sheet;
        connect(sheet, &QDialog::finished, this, [this, dismissed] {
            // Cleared before the presenter is told, since that call may raise adoptionChanged and
            // the next sheet could not open while the pointer was set.
            m_externalSheet = nullptr;
            m_tab->externalFileSheetClosed(*dismissed);
        });
        sheet->open();
    }
    const auto &batch = m_tab->batchAdoptFiles();
    if (batch && !m_batchSheet) {
        auto dismissed = std::make_shared<bool>(false);
        // The sheet's close actions only ask; the tab closes it.
        auto *sheet = new BatchAdoptView(*batch, {}, AdoptionServices{m_tab->library(), m_tab->settings()}, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setOnDismiss([sheet, dismissed] {
            *dismissed = true;
            // The flag is set first because finished can be emitted inside this call, and its
            // handler reads the flag.
            sheet->dismiss();
        });
        m_batchSheet = sheet;
        connect(sheet, &QDialog::finished, this, [this, dismissed] {
            m_batchSheet = nullptr;
            m_tab->batchAdoptSheetClosed(*dismissed);
        });
        sheet->open();
    }
}

// Finds the open question by the object name given in askRedownload; null when there is none.
QMessageBox *HistoryTabView::redownloadDialog()
{
    return findChild<QMessageBox *>(QStringLiteral("redownloadDialog"));
}

void HistoryTabView::askRedownload()
{
    const RedownloadPlan::Plan &plan = m_tab->redownloadPlan();
    auto *box = new QMessageBox(this);
    // Plain text keeps characters such as < in the wording from being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(QStringLiteral("redownloadDialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(RedownloadPlan::dialogTitle(plan));
    box->setInformativeText(RedownloadPlan::dialogMessage(plan));
    // The last text is for the reject button. Two texts mean a single way to go on, which fires
    // with true; otherwise the first skips (false) and the second replaces (true), so that branch
    // needs at least three.
    const QStringList texts = RedownloadPlan::dialogButtons(plan);
    if (texts.size() == 2) {
        auto *all = box->addButton(texts.at(0), QMessageBox::AcceptRole);
        connect(all, &QPushButton::clicked, m_tab, [this] { m_tab->fireRedownload(true); });
    } else {
        auto *skip = box->addButton(texts.at(0), QMessageBox::AcceptRole);
        auto *replace = box->addButton(texts.at(1), QMessageBox::DestructiveRole);
        connect(skip, &QPushButton::clicked, m_tab, [this] { m_tab->fireRedownload(false); });
        connect(replace, &QPushButton::clicked, m_tab, [this] { m_tab->fireRedownload(true); });
    }
    // Nothing is connected to this button: rejecting closes the box and no batch is fired from
    // here.
    box->addButton(texts.last(), QMessageBox::RejectRole);
    box->open();
}

QString HistoryTabView::fileNotFoundMessage()
{
    return QStringLiteral(
        "couldn't find this file. possible reasons: the drive isn't mounted, the drive isn't indexed on this "
        "computer (common with removable or network drives), or the file was deleted. if you find it, put it in "
        "your Corvantis library folder and it will appear automatically.");
}

void HistoryTabView::showFileNotFound()
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("file not found"), fileNotFoundMessage(),
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
