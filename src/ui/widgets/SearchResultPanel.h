#pragma once

#include "core/sources/WikidataSearchResult.h"

#include <QFrame>
#include <QHash>
#include <QList>

class QListView;
class SearchResultListModel;

// The original-source editor's floating result list: a raised frame over the editor, 290 wide,
// 36 a row plus 4 high up to 220 (then it scrolls), one row per entry with its label, its
// description and, for a recording, a dot coloured by its score. A click on a row picks it.
// GUI thread; a child of the editor, which places and shows it.
class SearchResultPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultPanel)

public:
    explicit SearchResultPanel(QWidget *parent);

    void setEntries(const QList<WikidataSearchResult> &entries, const QHash<QString, int> &scores);
    SearchResultListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }

Q_SIGNALS:
    void picked(const WikidataSearchResult &entry);

private:
    SearchResultListModel *m_model;
    QListView *m_list;
};
