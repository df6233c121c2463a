/*
 * Shows the history rows and turns mouse input on them into actions. A row's parts are not
 * widgets: the view asks the delegate for their rectangles and compares the pointer with them, so
 * painting and clicking agree. A press is recorded, movement with the left button held may make it
 * a drag, and the release picks between a control's action and toggling the check. Changes of
 * proxies, edits, checks and tour settings arrive as signals and end in a repaint. Popovers, menus
 * and late thumbnails hold an entry's copy or id, because row numbers can shift meanwhile.
 */
#include "ui/history/HistoryRowList.h"

#include "core/base/Defaults.h"
#include "ui/history/CleanExport.h"
#include "ui/history/FilmIconDrag.h"
#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryLocate.h"
#include "ui/history/HistoryProxies.h"
#include "ui/history/HistoryRowDelegate.h"
#include "ui/history/HistoryRowEditing.h"
#include "ui/history/HistoryRowRules.h"
#include "ui/history/HistoryTabPresenter.h"
#include "ui/history/ProxyBadgePaint.h"
#include "ui/history/RowMenuRender.h"
#include "ui/widgets/ThumbnailCache.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

HistoryRowList::HistoryRowList(HistoryTabPresenter *tab, QWidget *parent)
    : QListView(parent)
    , m_tab(tab)
    , m_model(tab->list())
    , m_proxies(tab->proxies())
    , m_editing(tab->editing())
    , m_delegate(new HistoryRowDelegate(this))
    , m_motion(new ProxyRowMotion(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_delegate->setRowState(m_proxies, m_editing);
    // Every row has the same height while no row shows a proxy status line, so the view lays out
    // 100,000 rows without asking each one.
    setUniformItemSizes(true);
    // Laid out in batches over turns of the event loop: a changed list of 100,000 rows is laid
    // out whole after each search, sort or read, longer than a frame at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(5000);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    m_delegate->setMotion(m_motion);
    // The delegate asks for no repaint itself, so each tick has to repaint the rows for the bars,
    // the shimmer and the glow to move.
    connect(m_motion, &ProxyRowMotion::tick, viewport(), qOverload<>(&QWidget::update));
    // A batch of checks (select-all over a million rows) is told once, not row by row.
    connect(m_model, &HistoryListModel::checksChanged, viewport(), qOverload<>(&QWidget::update));
    followTour();
    // The tour's page may change in another window (or in this window's banner) while the rows show.
    connect(&m_tab->settings(), &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::OnboardingStep || key == Defaults::Key::OnboardingMainStep)
            followTour();
    });
    m_tab->setWindow(this);
    // A proxy change can alter a row's height and so goes through a layout; an edit changes no
    // height, and a repaint is enough.
    connect(m_proxies, &HistoryProxies::changed, this, &HistoryRowList::proxyRowChanged);
    connect(m_editing, &HistoryRowEditing::changed, viewport(), qOverload<>(&QWidget::update));
}

void HistoryRowList::followTour()
{
    const Defaults &defaults = m_tab->settings();
    m_delegate->setOnboardingStep(defaults.onboardingStep());
    m_delegate->setOnboardingMainStep(defaults.onboardingMainStep());
    updateMotion();
    viewport()->update();
}

void HistoryRowList::updateMotion()
{
    // Only the tour's proxy page glows, and only a running job moves.
    const Defaults &defaults = m_tab->settings();
    // Asks about an imagined row, the first entry without proxies, to learn whether this page of
    // the tour shows a badge at all.
    bool moving = HistoryRowRules::tourBadge(defaults.onboardingStep(), defaults.onboardingMainStep(), false, 0)
                      .has_value();
    for (int row = 0; row < m_model->rowCount() && !moving; ++row)
        moving = m_proxies->progress(m_model->idAt(row)).has_value();
    m_motion->setRunning(moving);
}

// Finds the proxy file under a viewport point; the result is empty for other parts of the row and
// for a tour badge, which has no file. Rectangles and files are paired by position, which holds
// because geometry() builds its list from the same badgesFor().
std::optional<QString> HistoryRowList::badgeFileAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return std::nullopt;
    const HistoryRowDelegate::Badges badges = m_delegate->badgesFor(index);
    if (badges.tourAudio)
        return std::nullopt;
    const QList<QRect> where = m_delegate->geometry(visualRect(index), index).badges;
    for (qsizetype n = 0; n < where.size() && n < badges.files.size(); ++n) {
        if (where.at(n).contains(pos))
            return badges.files.at(n);
    }
    return std::nullopt;
}

void HistoryRowList::proxyRowChanged(const QUuid &id)
{
    if (!m_proxies->progress(id))
        m_motion->forget(id);
    updateMotion();
    // A status line changes a row's height: rows may differ only while one shows.
    bool anyLine = false;
    // The same three tests as in the delegate's statusLines(). A state left out here would leave
    // the view giving all rows one height while that state's line needs more.
    for (int row = 0; row < m_model->rowCount() && !anyLine; ++row) {
        const QUuid rowId = m_model->idAt(row);
        anyLine = m_proxies->failed(rowId) || m_proxies->progress(rowId) || m_proxies->successFile(rowId);
    }
    // Equality means that the setting is the wrong way round: uniform rows with a status line
    // showing switch to false, and mixed rows without one switch back to true. In the other two
    // cases nothing is set.
    if (uniformItemSizes() == anyLine)
        setUniformItemSizes(!anyLine);
    // The delayed layout runs on a later turn of the event loop, so several proxy changes close
    // together can share one.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// --- Mouse ---------------------------------------------------------------------------------------

void HistoryRowList::mousePressEvent(QMouseEvent *event)
{
    // Records the press for the move and release handlers. The base class is not called, so the
    // view's own press handling does not run. A press outside the rows stores -1, which both
    // handlers take as nothing pressed.
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    m_pressRow = index.isValid() ? index.row() : -1;
    m_pressOnIcon = index.isValid() && HistoryRowDelegate::iconRect(visualRect(index)).contains(m_pressPos);
    event->accept();
    // Control-click on the icon is the one-button mouse's right-click.
    if (m_pressOnIcon && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        // The number is copied and the member cleared, so that the rest of this press starts no
        // drag and counts as no click once the menu is up.
        const int row = m_pressRow;
        m_pressRow = -1;
        popupMenu(buildMenu(row, this), event->globalPosition().toPoint());
    }
}

void HistoryRowList::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        trackHover(event->position().toPoint());
        return;
    }
    if (m_pressRow < 0 || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // A badge offers its proxy file, to drop into an editing program or a folder.
    if (const auto proxy = badgeFileAt(m_pressPos); proxy && !m_pressOnIcon) {
        m_pressRow = -1;
        FilmIconDragView::dragFile(this, *proxy);
        return;
    }
    // m_pressRow stays set, so a press that wanders off from an ordinary part of the row still
    // counts as a click if it ends on the same row.
    if (!m_pressOnIcon)
        return;
    const QString file = m_model->rowFile(m_model->entryAt(m_pressRow)).value_or(QString());
    m_pressRow = -1;
    leaveFilmIcon();
    FilmIconDragView::dragFile(this, file); // nothing starts for a row without a file
}

void HistoryRowList::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // A plain click on the icon neither checks the row nor opens anything.
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_pressRow && !m_pressOnIcon
        && !clickControl(index, pos)) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    m_pressRow = -1;
}

// Returns true when the point hit one of the row's controls, which stops the caller from toggling
// the check. Parts that the row does not show have null rectangles and cannot be hit.
bool HistoryRowList::clickControl(const QModelIndex &index, const QPoint &pos)
{
    const HistoryRowDelegate::Geometry where = m_delegate->geometry(visualRect(index), index);
    const QUuid id = m_model->idAt(index.row());
    if (where.cancelButton.contains(pos)) {
        m_proxies->cancelProxy(id);
        return true;
    }
    if (where.readyLine.contains(pos)) {
        if (const auto file = m_proxies->successFile(id))
            m_tab->revealFile(*file);
        m_proxies->dismissProxySuccess(id);
        return true;
    }
    if (where.labelCell.contains(pos)) {
        openLabelPopover(index.row());
        return true;
    }
    if (where.sourceCell.contains(pos)) {
        openSourcePopover(index.row());
        return true;
    }
    for (const QRect &badge : where.badges) {
        if (badge.contains(pos))
            return true; // the badge acts through its menu only
    }
    return false;
}

void HistoryRowList::trackHover(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        m_hoveredRow.reset();
        m_editing->setHoveredEntryId(std::nullopt);
        leaveFilmIcon();
        return;
    }
    const QUuid id = m_model->idAt(index.row());
    // Entering a row whose proxy was just made puts the ready line away; its badge stays.
    if (m_hoveredRow != id) {
        // Remembering the id limits this to the moment of entry. A proxy that finishes while the
        // pointer rests on its row keeps its ready line, still clickable, until the pointer leaves
        // and comes back.
        m_hoveredRow = id;
        if (m_proxies->successFile(id))
            m_proxies->dismissProxySuccess(id);
    }
    const QRect row = visualRect(index);
    const HistoryRowDelegate::Geometry where = m_delegate->geometry(row, index);
    // The delegate shows its faint "[none]" for this id, so it is set over the label cell and
    // cleared over the rest of the row.
    m_editing->setHoveredEntryId(where.labelCell.contains(pos) ? std::optional<QUuid>(id) : std::nullopt);
    setCursor(where.labelCell.contains(pos) || where.sourceCell.contains(pos) || where.cancelButton.contains(pos)
                      || where.readyLine.contains(pos)
                  ? Qt::PointingHandCursor
                  : Qt::ArrowCursor);
    if (HistoryRowDelegate::iconRect(row).contains(pos)) {
        // The pointer moves many times over one icon; without this test each move would look up
        // the file and the thumbnail again.
        if (m_thumbnailHoverId != id)
            hoverFilmIcon(index.row());
    } else {
        leaveFilmIcon();
    }
}

void HistoryRowList::leaveEvent(QEvent *event)
{
    m_hoveredRow.reset();
    m_editing->setHoveredEntryId(std::nullopt);
    leaveFilmIcon();
    QListView::leaveEvent(event);
}

// The thumbnail is a tool-tip window of its own: it stays on screen over whatever comes unless it
// is put away when the window gives up the keyboard (a dialog, another window), hides or scrolls
// its rows away from under the pointer.
bool HistoryRowList::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)
        leaveFilmIcon();
    return QListView::event(event);
}

void HistoryRowList::scrollContentsBy(int dx, int dy)
{
    leaveFilmIcon();
    QListView::scrollContentsBy(dx, dy);
}

void HistoryRowList::contextMenuEvent(QContextMenuEvent *event)
{
    // The menus belong to the film icon and to the badges; a right-click elsewhere opens nothing.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    const QRect row = visualRect(index);
    if (HistoryRowDelegate::iconRect(row).contains(event->pos())) {
        popupMenu(buildMenu(index.row(), this), event->globalPos());
        return;
    }
    const HistoryRowDelegate::Geometry where = m_delegate->geometry(row, index);
    const HistoryRowDelegate::Badges badges = m_delegate->badgesFor(index);
    if (badges.tourAudio)
        return;
    for (qsizetype n = 0; n < where.badges.size() && n < badges.files.size(); ++n) {
        if (where.badges.at(n).contains(event->pos())) {
            popupMenu(buildBadgeMenu(index.row(), badges.files.at(n), this), event->globalPos());
            return;
        }
    }
}

void HistoryRowList::popupMenu(QMenu *menu, const QPoint &globalPos)
{
    leaveFilmIcon();
    // popup() returns at once, so the caller cannot own the menu for the length of its use; it
    // deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// --- Popovers ------------------------------------------------------------------------------------

void HistoryRowList::openLabelPopover(int row)
{
    const HistoryEntry entry = m_model->entryAt(row);
    // Called before the popover is built, so that the field's text is already in the editing
    // object it is given. The entry is a copy because the popover outlives this call.
    m_editing->openLabel(entry);
    auto *popover = new LabelEditPopover(m_editing, entry, m_model->allLabels(), this);
    m_labelPopover = popover;
    const QModelIndex index = m_model->index(row);
    const QRect cell = m_delegate->geometry(visualRect(index), index).labelCell;
    popover->showAbove(QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

void HistoryRowList::openSourcePopover(int row)
{
    const HistoryEntry entry = m_model->entryAt(row);
    const QModelIndex index = m_model->index(row);
    m_editing->openSource(entry, !index.data(HistoryListModel::SourceLineRole).toString().isEmpty());
    auto *popover = new SourceEditPopover(m_editing, entry, m_tab->settings(), this);
    m_sourcePopover = popover;
    const QRect cell = m_delegate->geometry(visualRect(index), index).sourceCell;
    popover->showAbove(QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

// --- Thumbnails ----------------------------------------------------------------------------------

void HistoryRowList::hoverFilmIcon(int row)
{
    const HistoryEntry entry = m_model->entryAt(row);
    // Set before the request because the answer may come much later: the callback shows the image
    // just when this id is still the hovered one.
    m_thumbnailHoverId = entry.id;
    if (m_thumbnailImages.contains(entry.id)) {
        showThumbnail(entry.id);
        return;
    }
    const std::optional<QString> file = m_model->rowFile(entry);
    if (!file)
        return;
    QPointer<HistoryRowList> self(this);
    const QUuid id = entry.id;
    // The image is stored even when the pointer has moved on, so the next hover shows it without a
    // request. The QPointer covers a view destroyed in the meantime. A failed thumbnail stores
    // nothing and is asked for again on a later hover.
    const auto done = [self, id](const std::optional<QImage> &image) {
        if (!self || !image)
            return;
        self->m_thumbnailImages.insert(id, *image);
        if (self->m_thumbnailHoverId == id)
            self->showThumbnail(id);
    };
    const QString key = m_model->thumbnailKey(entry);
    if (m_requestThumbnail)
        m_requestThumbnail(*file, key, done);
    else
        ThumbnailCache::shared(m_tab->library()).thumbnail(*file, key, done);
}

void HistoryRowList::leaveFilmIcon()
{
    m_thumbnailHoverId.reset();
    if (m_thumbnailPopup)
        m_thumbnailPopup->hide();
}

std::optional<QImage> HistoryRowList::thumbnail(const QUuid &id) const
{
    const auto it = m_thumbnailImages.constFind(id);
    return it == m_thumbnailImages.constEnd() ? std::nullopt : std::optional<QImage>(*it);
}

void HistoryRowList::showThumbnail(const QUuid &id)
{
    // Searched by id because the list may have changed since the thumbnail was asked for; an entry
    // that is no longer listed shows nothing.
    const qsizetype row = [this, &id] {
        for (int n = 0; n < m_model->rowCount(); ++n) {
            if (m_model->idAt(n) == id)
                return qsizetype(n);
        }
        return qsizetype(-1);
    }();
    if (row < 0)
        return;
    if (!m_thumbnailPopup) {
        m_thumbnailPopup = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
        m_thumbnailPopup->setObjectName(QStringLiteral("thumbnailPopup"));
        m_thumbnailPopup->setContentsMargins(6, 6, 6, 6);
        m_thumbnailPopup->setFrameShape(QFrame::StyledPanel);
    }
    const QImage image = m_thumbnailImages.value(id);
    m_thumbnailPopup->setPixmap(QPixmap::fromImage(image));
    // The popup has to take the image's size first, since the position below is worked out from
    // its width and height.
    m_thumbnailPopup->adjustSize();
    // Beside the icon, on the side away from the window's edge.
    const QRect icon = HistoryRowDelegate::iconRect(visualRect(m_model->index(int(row))));
    // With the icon starting at 752 and a popup 160 wide, the left edge lies at 752 - 160 - 4 =
    // 588 in the viewport, before mapping to the screen.
    const QPoint at = viewport()->mapToGlobal(
        QPoint(icon.left() - m_thumbnailPopup->width() - 4, icon.center().y() - m_thumbnailPopup->height() / 2));
    m_thumbnailPopup->move(at);
    m_thumbnailPopup->show();
}

// --- Menus ---------------------------------------------------------------------------------------

QList<HistoryRowMenu::Item> HistoryRowList::menuItems(int row) const
{
    const HistoryEntry &entry = m_model->entryAt(row);
    const Defaults &defaults = m_tab->settings();
    HistoryRowMenu::Inputs inputs;
    inputs.filename = entry.filename;
    inputs.proxyRunning = m_proxies->hasProcess(entry.id);
    inputs.presets = {defaults.proxyPreset(1), defaults.proxyPreset(2), defaults.proxyPreset(3)};
    inputs.showCleanExport = defaults.showCleanExportInMenu();
    return HistoryRowMenu::build(inputs);
}

QMenu *HistoryRowList::buildMenu(int row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The handler keeps a copy of the entry and not the row number, since the list may change
    // while the menu is open. The QPointer makes a choice do nothing if the view is gone by then.
    const HistoryEntry entry = m_model->entryAt(row);
    QPointer<HistoryRowList> self(this);
    RowMenuRender::fill(menu, menuItems(row), [self, entry](const HistoryRowMenu::Item &item) {
        if (self)
            self->runMenuItem(entry, item);
    });
    return menu;
}

void HistoryRowList::runMenuItem(const HistoryEntry &entry, const HistoryRowMenu::Item &item)
{
    using HistoryRowMenu::Action;
    switch (item.action) {
    case Action::ShowInFolder:
        // A file that left the library folder is searched for on this computer.
        if (!m_tab->showInFolder(entry))
            m_tab->locate()->locateOnThisMac(entry);
        break;
    case Action::CopyAttribution:
        m_tab->copyAttribution(entry);
        break;
    case Action::CopyCitation:
        m_tab->copyCitation(entry, item.style);
        break;
    case Action::CopyFilePath:
        m_tab->copyFilePath(entry);
        break;
    case Action::CopySourceURL:
        m_tab->copyURL(entry);
        break;
    case Action::CancelProxy:
        m_proxies->cancelProxy(entry.id);
        break;
    case Action::GenerateProxy:
        m_proxies->generateProxy(entry.id, m_model->rowFile(entry), item.tier, item.format, entry.url, entry.filename);
        break;
    case Action::EditMusicTags:
        Q_EMIT musicTagsRequested(entry);
        break;
    case Action::OpenSourceURL:
        m_tab->openSourceURL(entry);
        break;
    case Action::ExportCleanCopy:
        if (const std::optional<QString> file = m_model->rowFile(entry))
            HistoryCleanExport::cleanExportFile(*file, window());
        break;
    }
}

QMenu *HistoryRowList::buildBadgeMenu(int row, const QString &proxyFile, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Id and file name are held instead of the row number, which may mean another entry by the
    // time an item is chosen. The view is the receiver of these connections, so none of the
    // actions runs after it is destroyed.
    const QUuid id = m_model->idAt(row);
    // Deleting acts on the proxies as this row showed them.
    const QStringList shown = m_proxies->proxyList(id);
    HistoryProxies *proxies = m_proxies;
    menu->addAction(QIcon::fromTheme(QStringLiteral("folder")), QStringLiteral("Show in Folder"), this,
                    [this, proxyFile] { m_tab->revealFile(proxyFile); });
    if (m_tab->settings().showCleanExportInMenu()) {
        menu->addAction(QIcon::fromTheme(QStringLiteral("document-export")), QStringLiteral("Export Clean Copy\u2026"),
                        this, [this, proxyFile] { HistoryCleanExport::cleanExportFile(proxyFile, window()); });
    }
    QAction *remove = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("Delete Proxy"),
                                      this, [proxies, id, proxyFile, shown] {
                                          proxies->deleteProxyKind(id, proxyFile, shown);
                                      });
    remove->setProperty("destructive", true);
    return menu;
}
