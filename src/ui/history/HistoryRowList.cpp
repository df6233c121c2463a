#include "HistoryRowList.h"

#include "FilmIconDrag.h"
#include "HistoryListModel.h"
#include "HistoryRowDelegate.h"
#include "HistoryRowRules.h"
#include "base/Defaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

using ProxyQueueManager::Format;

HistoryRowList::HistoryRowList(HistoryListModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new HistoryRowDelegate(this))
{
    setModel(model);
    setItemDelegate(m_delegate);
    // Every row has the same height, so the view lays out 100,000 rows without asking each one.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    m_delegate->setOnboardingStep(Defaults::shared().onboardingStep());
}

void HistoryRowList::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    m_pressRow = index.isValid() ? index.row() : -1;
    m_pressOnIcon = index.isValid() && HistoryRowDelegate::iconRect(visualRect(index)).contains(m_pressPos);
    event->accept();
    // Control-click on the icon is the one-button mouse's right-click.
    if (m_pressOnIcon && event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const int row = m_pressRow;
        m_pressRow = -1;
        popupMenu(row, event->globalPosition().toPoint());
    }
}

void HistoryRowList::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressRow < 0 || !m_pressOnIcon || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const QString file = m_model->index(m_pressRow).data(HistoryListModel::FilePathRole).toString();
    m_pressRow = -1;
    FilmIconDragView::dragFile(this, file); // nothing starts for a row without a file
}

void HistoryRowList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A plain click on the icon neither checks the row nor opens anything.
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_pressRow && !m_pressOnIcon) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    m_pressRow = -1;
}

void HistoryRowList::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu belongs to the film icon; a right-click elsewhere on the row opens nothing.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !HistoryRowDelegate::iconRect(visualRect(index)).contains(event->pos()))
        return;
    popupMenu(index.row(), event->globalPos());
}

void HistoryRowList::popupMenu(int row, const QPoint &globalPos)
{
    QMenu *menu = buildMenu(row, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

QMenu *HistoryRowList::buildMenu(int row, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const HistoryEntry entry = m_model->entryAt(row);
    const QPersistentModelIndex where = m_model->index(row);
    HistoryListModel *model = m_model;
    const auto act = [where, model](auto action) {
        return [where, model, action] {
            if (where.isValid())
                (model->*action)(where.row());
        };
    };
    const auto icon = [](const char *name) { return QIcon::fromTheme(QLatin1String(name)); };
    menu->addAction(icon("folder"), QStringLiteral("Show in Folder"), this, act(&HistoryListModel::showInFolder));
    // Every style copies the one-line credit until the citation styles arrive.
    QMenu *citation = menu->addMenu(icon("edit-copy"), QStringLiteral("Copy Citation"));
    citation->addAction(QStringLiteral("On-screen"), this, act(&HistoryListModel::copyCitation));
    citation->addSeparator();
    for (const char *style : {"Plain", "MLA", "Chicago", "APA"})
        citation->addAction(QLatin1String(style), this, act(&HistoryListModel::copyCitation));
    citation->addSeparator();
    citation->addAction(QStringLiteral("Full Record"), this, act(&HistoryListModel::copyCitation));
    menu->addAction(icon("edit-copy"), QStringLiteral("Copy File Path"), this, act(&HistoryListModel::copyFilePath));
    menu->addAction(icon("insert-link"), QStringLiteral("Copy Source URL"), this, act(&HistoryListModel::copyURL));
    menu->addSeparator();
    if (m_model->hasProxyProcess(entry.id)) {
        const QUuid id = entry.id;
        menu->addAction(icon("process-stop"), QStringLiteral("Cancel Proxy"), this,
                        [model, id] { model->cancelProxy(id); });
    } else {
        // The items show what each will make; the jobs themselves come with the proxy status.
        QMenu *proxy = menu->addMenu(icon("video-x-generic"), QStringLiteral("Generate Proxy"));
        const Defaults &defaults = Defaults::shared();
        const std::pair<const char *, Format> presets[] = {
            {"draft — ", Format::VideoLow}, {"standard — ", Format::VideoDefault}, {"high — ", Format::VideoHigh}};
        for (int n = 0; n < 3; ++n) {
            const Format format = HistoryRowRules::presetFormat(defaults.proxyPreset(n + 1), presets[n].second);
            proxy->addAction(QString::fromUtf8(presets[n].first) + ProxyQueueManager::formatText(format))
                ->setEnabled(false);
        }
        proxy->addSeparator();
        proxy->addAction(QStringLiteral("audio — FLAC (lossless)"))->setEnabled(false);
        proxy->addAction(QStringLiteral("audio — MP3 320k"))->setEnabled(false);
    }
    menu->addSeparator();
    if (HistoryRowRules::offersMusicTags(entry.filename)) {
        menu->addSeparator();
        const HistoryEntry picked = entry;
        menu->addAction(icon("audio-x-generic"), QStringLiteral("Edit Music Tags..."), this,
                        [this, picked] { Q_EMIT musicTagsRequested(picked); });
    }
    menu->addSeparator();
    menu->addAction(icon("internet-web-browser"), QStringLiteral("Open Source URL"), this, [where, model] {
        if (where.isValid())
            model->openSourceURL(where.row());
    });
    return menu;
}
