/*
 * Serves a flat list of search results to a view through item roles. Scores are kept apart, keyed
 * by entry id, and joined to their entry only when a role asks for one, so both are replaced in
 * the same reset.
 */
#include "ui/widgets/SearchResultListModel.h"

#include "ui/widgets/MainStyle.h"

void SearchResultListModel::setEntries(const QList<WikidataSearchResult> &entries, const QHash<QString, int> &scores)
{
    beginResetModel();
    m_entries = entries;
    m_scores = scores;
    endResetModel();
}

int SearchResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SearchResultListModel::data(const QModelIndex &index, int role) const
{
    // Stale or foreign indexes stop here; at() below requires a row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WikidataSearchResult &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.label;
    case Qt::ToolTipRole:
        return MainStyle::plainToolTip(entry.description);
    case DescriptionRole:
        return entry.description;
    case ScoreRole:
        // An invalid variant means "no score", which keeps it distinct from a real score of 0.
        return m_scores.contains(entry.id) ? QVariant(m_scores.value(entry.id)) : QVariant();
    case IdRole:
        return entry.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(DescriptionRole, "description");
    names.insert(ScoreRole, "score");
    names.insert(IdRole, "id");
    return names;
}
