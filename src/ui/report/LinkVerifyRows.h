#pragma once

#include <QAbstractListModel>

class ProjectAnalysisPresenter;

// The rows of the link sheet, one per address of the screen presenter's latest check, each changing
// in place as its answer arrives. Display: the title; the other roles below. GUI thread; owned by
// the sheet.
class LinkVerifyRows final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkVerifyRows)

public:
    enum Role {
        UrlRole = Qt::UserRole + 1,
        StatusRole,      // ProjectAnalysis::LinkVerifyResult::Status as an int
        StatusTextRole,  // "checking...", "live", "dead", "unknown"
    };

    explicit LinkVerifyRows(ProjectAnalysisPresenter *presenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ProjectAnalysisPresenter *m_presenter;
};
