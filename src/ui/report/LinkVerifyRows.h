#pragma once

#include <QAbstractListModel>

class ProjectAnalysisModel;

// The rows of the link sheet, one per address of the screen model's latest check, each changing
// in place as its answer arrives. Display: the title; the other roles below. GUI thread; owned by
// the sheet.
class LinkVerifyRows : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        UrlRole = Qt::UserRole + 1,
        StatusRole,      // SourceReport::LinkVerifyResult::Status as an int
        StatusTextRole,  // "checking...", "live", "dead", "unknown"
    };

    explicit LinkVerifyRows(ProjectAnalysisModel *model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ProjectAnalysisModel *m_model;
};
