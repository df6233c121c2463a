#pragma once

#include "core/sources/WikidataSearchResult.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

// The entries of the original-source editor's floating result list: each entry's label, its
// description and, for a recording, its match score (none for a Wikidata entry). GUI thread;
// owned by the editor's result panel.
class SearchResultListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultListModel)

public:
    enum Role { DescriptionRole = Qt::UserRole + 1, ScoreRole, IdRole };

    using QAbstractListModel::QAbstractListModel;

    // The list afresh; `scores` maps the ids of music entries to their scores.
    void setEntries(const QList<WikidataSearchResult> &entries, const QHash<QString, int> &scores);
    WikidataSearchResult entry(int row) const { return m_entries.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<WikidataSearchResult> m_entries;
    QHash<QString, int> m_scores;
};
