#pragma once

#include "core/report/ReportState.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <array>

class ProjectAnalysisPresenter;

// The rows of the CSV preview: the sources the "show:" filter keeps, then every audio and stock
// source, then, under the "unidentified" filter only, the files nothing identified; eight columns
// each. The preview is narrower than the CSV text it stands for and, unlike it, follows the filter.
// Read-only: no selection, no editing, no sorting. Rebuilt from the screen's state whenever the
// result, the choices or the credit templates change.
//
// GUI thread; owned by the preview.
class CSVTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CSVTableModel)

public:
    static constexpr int columnCount_ = 8;
    // The width of each column's text, in pixels; each cell adds six on either side.
    static constexpr std::array<int, columnCount_> columnWidths{100, 150, 130, 120, 90, 70, 80, 80};

    enum class Group { Source, Audio, Stock, Unidentified };

    struct Row
    {
        Group group = Group::Source;
        bool striped = false;
        std::array<QString, columnCount_> cells;
    };

    // "source", "title", ... "status".
    static QString header(int column);
    // The rows the state makes, in the order shown.
    static QList<Row> rows(const ProjectAnalysis::ReportState &state);
    // The tint behind a row; invalid for none. `primary` is the palette's text colour.
    static QColor background(const Row &row, const QColor &primary);

    explicit CSVTableModel(ProjectAnalysisPresenter *presenter, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Reads the presenter's state again.
    void refresh();

private:
    ProjectAnalysisPresenter *m_presenter;
    QList<Row> m_rows;
};
