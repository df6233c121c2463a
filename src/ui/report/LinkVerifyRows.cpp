/*
 * Presents the link check as a flat list model that holds no rows itself: rowCount and data read
 * the presenter's results at each call. The presenter's two signals tell the view when to read
 * again.
 */
#include "ui/report/LinkVerifyRows.h"

#include "ui/report/ProjectAnalysisPresenter.h"

LinkVerifyRows::LinkVerifyRows(ProjectAnalysisPresenter *presenter, QObject *parent)
    : QAbstractListModel(parent)
    , m_presenter(presenter)
{
    // A new check replaces the whole list; a single answer changes one row.
    connect(presenter, &ProjectAnalysisPresenter::verifyResultsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(presenter, &ProjectAnalysisPresenter::verifyResultChanged, this, [this](int row) {
        Q_EMIT dataChanged(index(row), index(row));
    });
}

int LinkVerifyRows::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_presenter->verifyResults().size());
}

QVariant LinkVerifyRows::data(const QModelIndex &index, int role) const
{
    // Also rejects a row past the present count, such as one left from a longer list, so at()
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ProjectAnalysis::LinkVerifyResult &row = m_presenter->verifyResults().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case UrlRole:
        return row.url;
    case StatusRole:
        // LinkRowDelegate casts this back to the enum to choose its colour.
        return static_cast<int>(row.status);
    case StatusTextRole:
        return ProjectAnalysis::toString(row.status);
    default:
        return {};
    }
}

Qt::ItemFlags LinkVerifyRows::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
