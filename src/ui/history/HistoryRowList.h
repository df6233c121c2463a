#pragma once

#include "core/records/HistoryEntry.h"
#include "ui/history/HistoryRowMenu.h"
#include "ui/history/LabelEditPopover.h"
#include "ui/history/SourceEditPopover.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class HistoryListModel;
class HistoryProxies;
class HistoryRowDelegate;
class HistoryRowEditing;
class HistoryTabPresenter;
class ProxyRowMotion;
class QMenu;

// The rows of the history list: a list view over the window model that draws only the rows in
// view. A click on a row toggles its check; a click on its label or source cell opens that cell's
// popover; "cancel" and the ready line act on the row's proxy job; a press on the film icon drags
// the row's file out, hovering it shows the file's thumbnail, and a right-click on it opens the
// row's menu; a right-click on a proxy badge opens the badge's menu. GUI thread, owned by the
// history tab.
class HistoryRowList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryRowList)

public:
    explicit HistoryRowList(HistoryTabPresenter *tab, QWidget *parent = nullptr);

    HistoryRowDelegate *delegate() const { return m_delegate; }
    // The film icon's menu of the row as data, from the row's entry, its proxy job and the
    // settings as they are now.
    QList<HistoryRowMenu::Item> menuItems(int row) const;
    // The film icon's menu for the row, rendered from menuItems(); the caller owns it.
    QMenu *buildMenu(int row, QWidget *parent);
    // What choosing a menu item does, for the entry as the row showed it.
    void runMenuItem(const HistoryEntry &entry, const HistoryRowMenu::Item &item);
    // A proxy badge's menu; the caller owns it.
    QMenu *buildBadgeMenu(int row, const QString &proxyFile, QWidget *parent);
    // The proxy file of the badge under the point, if one is there (the tour's badge has none).
    std::optional<QString> badgeFileAt(const QPoint &pos) const;
    ProxyRowMotion *motion() const { return m_motion; }

    // The popovers open now, if any.
    LabelEditPopover *labelPopover() const { return m_labelPopover; }
    SourceEditPopover *sourcePopover() const { return m_sourcePopover; }
    // The entry of the row under the pointer; none once the pointer leaves the rows.
    std::optional<QUuid> hoveredEntryId() const { return m_hoveredRow; }
    void openLabelPopover(int row);
    void openSourcePopover(int row);

    // The film icon's thumbnail: asked for when the pointer enters the icon, shown while it stays.
    void hoverFilmIcon(int row);
    void leaveFilmIcon();
    std::optional<QImage> thumbnail(const QUuid &id) const;
    // The row whose film icon is under the pointer.
    std::optional<QUuid> thumbnailHoverId() const { return m_thumbnailHoverId; }
    QLabel *thumbnailPopup() const { return m_thumbnailPopup; }
    // Asks for a thumbnail; the run's ThumbnailCache unless a test stands in.
    using ThumbnailRequest = std::function<void(const QString &file, const QString &key,
                                                std::function<void(const std::optional<QImage> &)> done)>;
    void setThumbnailRequestForTesting(ThumbnailRequest request) { m_requestThumbnail = std::move(request); }

Q_SIGNALS:
    // "Edit Music Tags..." of a row's menu.
    void musicTagsRequested(const HistoryEntry &entry);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void popupMenu(QMenu *menu, const QPoint &globalPos);
    // Handles a click on one of the row's own controls; false when the click was elsewhere.
    bool clickControl(const QModelIndex &index, const QPoint &pos);
    void trackHover(const QPoint &pos);
    void proxyRowChanged(const QUuid &id);
    void followTour();
    void updateMotion();
    void showThumbnail(const QUuid &id);

    HistoryTabPresenter *m_tab;
    HistoryListModel *m_model;
    HistoryProxies *m_proxies;
    HistoryRowEditing *m_editing;
    HistoryRowDelegate *m_delegate;
    ProxyRowMotion *m_motion;
    ThumbnailRequest m_requestThumbnail;
    QPoint m_pressPos;
    int m_pressRow = -1;
    bool m_pressOnIcon = false;
    std::optional<QUuid> m_hoveredRow;
    std::optional<QUuid> m_thumbnailHoverId;
    QHash<QUuid, QImage> m_thumbnailImages;
    QPointer<QLabel> m_thumbnailPopup;
    QPointer<LabelEditPopover> m_labelPopover;
    QPointer<SourceEditPopover> m_sourcePopover;
};
