/*
 * Keeps the entries' ticks, the filtered label and the stage of the playlist dialog, and turns its
 * three answers into signals. Single ticks go through setData() and bulk ones through
 * setAllSelected(); both tell the view which rows to redraw and then emit selectionChanged() for
 * the counts. The label passes the same filter on creation and on each edit, so an answer carries
 * the filtered form.
 */
#include "ui/playlist/PlaylistDialogModel.h"

#include "ui/widgets/MainStyle.h"
#include "ui/widgets/ProjectLabel.h"

PlaylistDialogModel::PlaylistDialogModel(const QList<PlaylistItem> &items, const std::optional<QString> &singleVideoURL,
                                         const QString &initialTag, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(items)
    , m_singleVideoURL(singleVideoURL)
    , m_tagText(ProjectLabel::normalize(initialTag))
{
}

int PlaylistDialogModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is one of the entries, and entries have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlaylistDialogModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlaylistItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.title;
    case Qt::ToolTipRole:
        // A tool tip that looks like markup is drawn as rich text: the page's title never is.
        return MainStyle::plainToolTip(item.title);
    case Qt::CheckStateRole:
        return item.isSelected ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool PlaylistDialogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // Anything other than fully checked, a partial check included, counts as not ticked.
    const bool selected = value.value<Qt::CheckState>() == Qt::Checked;
    PlaylistItem &item = m_items[index.row()];
    // An unchanged tick still returns true, as the request was met, but emits nothing, which
    // spares the dialog a refresh.
    if (item.isSelected != selected) {
        item.isSelected = selected;
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        Q_EMIT selectionChanged();
    }
    return true;
}

Qt::ItemFlags PlaylistDialogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not selectable: the tick is the only state a row can take.
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

int PlaylistDialogModel::selectedCount() const
{
    // Counted afresh on each call, so no stored total can drift from the ticks.
    return int(std::count_if(m_items.cbegin(), m_items.cend(), [](const PlaylistItem &i) { return i.isSelected; }));
}

QString PlaylistDialogModel::subtitle() const
{
    return offersSingle()
        ? QStringLiteral("you can download just the single video from your link, or pick some (or all) of the "
                         "videos in the playlist.")
        : QStringLiteral("pick which videos you'd like to queue up for download.");
}

QString PlaylistDialogModel::showListText() const
{
    return QStringLiteral("show me the playlist (%1 videos)").arg(m_items.size());
}

QString PlaylistDialogModel::countText() const
{
    return QStringLiteral("%1 videos (%2 selected)").arg(m_items.size()).arg(selectedCount());
}

QString PlaylistDialogModel::confirmText() const
{
    return QStringLiteral("download selected (%1)").arg(selectedCount());
}

void PlaylistDialogModel::showList()
{
    // The step goes one way: once the list is shown there is no return to the first choice, and a
    // repeated call signals nothing.
    if (m_showList)
        return;
    m_showList = true;
    Q_EMIT listShownChanged(true);
}

void PlaylistDialogModel::setTagText(const QString &text)
{
    const QString filtered = ProjectLabel::normalize(text);
    m_tagText = filtered;
    // Also when the filtered text equals the stored one: the field may show what was typed.
    Q_EMIT tagTextChanged(filtered);
}

void PlaylistDialogModel::toggle(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    // Goes through setData() so that a click and the view's own check handling send the same
    // signals.
    setData(index(row), m_items.at(row).isSelected ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void PlaylistDialogModel::selectAll()
{
    setAllSelected(true);
}

void PlaylistDialogModel::deselectAll()
{
    setAllSelected(false);
}

void PlaylistDialogModel::setAllSelected(bool selected)
{
    // With no entries, the row range announced below would have no valid first or last index.
    if (m_items.isEmpty())
        return;
    for (PlaylistItem &item : m_items)
        item.isSelected = selected;
    // One signal spans all rows, for example 0 to 49 for 50 entries, instead of one for each.
    Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

void PlaylistDialogModel::chooseSingle()
{
    if (offersSingle())
        Q_EMIT singleChosen(m_tagText);
}

void PlaylistDialogModel::confirm()
{
    // Checked here as well as by the disabled button, so confirmed() never carries an empty list.
    if (!canConfirm())
        return;
    QList<PlaylistItem> chosen;
    // Walks the entries in playlist order, so the chosen ones keep it, whatever order they were
    // ticked in.
    for (const PlaylistItem &item : std::as_const(m_items)) {
        if (item.isSelected)
            chosen.append(item);
    }
    Q_EMIT confirmed(chosen, m_tagText);
}

void PlaylistDialogModel::cancel()
{
    Q_EMIT cancelled();
}
