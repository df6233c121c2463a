/*
 * Turns a report state into the flat rows of the CSV preview and serves them through Qt's table
 * model interface. rows() walks the groups in a fixed order; for sources, audio and stock it lets
 * sourceRow fill cells 0 to 6 and adds the status in cell 7 itself. The model keeps the finished
 * list in m_rows and data() reads only from there, so a change in the presenter becomes visible
 * once refresh() has built a new list inside a model reset.
 */
#include "ui/report/CSVTableModel.h"

#include "core/base/Defaults.h"
#include "core/report/ReportSources.h"
#include "core/report/ReportTimecode.h"
#include "ui/report/ProjectAnalysisPresenter.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/Symbols.h"

#include <QBrush>

namespace {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Fills cells 0 to 6 and leaves the status in cell 7 to rows(). A value that does not apply stays
// an empty string in its own cell, so the columns never shift.
CSVTableModel::Row sourceRow(const MatchedSource &source, const ProjectAnalysis::ReportState &state,
                             CSVTableModel::Group group, bool credit)
{
    CSVTableModel::Row row;
    row.group = group;
    row.cells[0] = source.displayName;
    row.cells[1] = source.fullTitle;
    if (credit && source.originalSource)
        row.cells[2] = state.attribution(*source.originalSource);
    row.cells[3] = source.sourceURL;
    // left(16) keeps at most sixteen characters: a 19-character text loses its last three, a
    // shorter one stays whole.
    if (group != CSVTableModel::Group::Stock)
        row.cells[4] = source.downloadDate.left(16);
    row.cells[5] = QString::number(source.timelineAppearances.size());
    // first() needs a non-empty list. It takes the entry at the head, not a computed minimum, so
    // the order of the list decides the time shown.
    if (!source.timelineAppearances.isEmpty())
        row.cells[6] = ProjectAnalysis::framesToTC(source.timelineAppearances.first().first, state.rate());
    return row;
}

} // namespace

QString CSVTableModel::header(int column)
{
    static const std::array<QString, columnCount_> headers{
        QStringLiteral("source"),     QStringLiteral("title"),      QStringLiteral("original source"),
        QStringLiteral("url"),        QStringLiteral("downloaded"), QStringLiteral("appearances"),
        QStringLiteral("first at"),   QStringLiteral("status")};
    // A column outside 0 to 7 gives a null string instead of reaching at(), which would throw.
    return column >= 0 && column < columnCount_ ? headers.at(std::size_t(column)) : QString();
}

QList<CSVTableModel::Row> CSVTableModel::rows(const ProjectAnalysis::ReportState &state)
{
    QList<Row> made;
    const QList<MatchedSource> filtered = ProjectAnalysis::filteredSources(state);
    for (qsizetype i = 0; i < filtered.size(); ++i) {
        Row row = sourceRow(filtered.at(i), state, Group::Source, true);
        row.cells[7] = QStringLiteral("registered");
        // i counts the rows that passed the filter: row 0 is plain, row 1 striped, and so on
        // without gaps.
        row.striped = i % 2 == 1;
        made.append(row);
    }
    for (const MatchedSource &source : state.result.audioSources) {
        Row row = sourceRow(source, state, Group::Audio, true);
        row.cells[7] = QStringLiteral("audio");
        made.append(row);
    }
    // Stock stripes continue the count of every source, shown or filtered out.
    const qsizetype sources = state.result.sources.size();
    for (qsizetype i = 0; i < state.result.stockSources.size(); ++i) {
        Row row = sourceRow(state.result.stockSources.at(i), state, Group::Stock, false);
        row.cells[7] = QStringLiteral("stock");
        // With five sources in the result and only two shown, the first stock row gives (5 + 0) %
        // 2 = 1 and is striped.
        row.striped = (sources + i) % 2 == 1;
        made.append(row);
    }
    if (state.confidenceFilter == ProjectAnalysis::ConfidenceFilter::Unidentified) {
        for (const QString &name : state.result.unidentifiedFiles) {
            Row row;
            row.group = Group::Unidentified;
            row.cells[0] = name;
            row.cells[7] = QStringLiteral("unidentified");
            made.append(row);
        }
    }
    return made;
}

QColor CSVTableModel::background(const Row &row, const QColor &primary)
{
    switch (row.group) {
    case Group::Source:
    case Group::Stock:
        // An invalid colour means no tint; data() passes it on as an empty QVariant.
        return row.striped ? withAlpha(primary, 0.03) : QColor();
    case Group::Audio:
        return withAlpha(Symbols::green(), 0.05);
    case Group::Unidentified:
        return withAlpha(Symbols::orange(), 0.04);
    }
    return {};
}

CSVTableModel::CSVTableModel(ProjectAnalysisPresenter *presenter, QObject *parent)
    : QAbstractTableModel(parent)
    , m_presenter(presenter)
{
    connect(presenter, &ProjectAnalysisPresenter::resultChanged, this, &CSVTableModel::refresh);
    connect(presenter, &ProjectAnalysisPresenter::choicesChanged, this, &CSVTableModel::refresh);
    // The credit text is fixed when a row is built, so a new attribution format needs a rebuild.
    // With this as context, the connection ends when the model is destroyed.
    connect(&presenter->defaults(), &Defaults::changed, this, [this](Defaults::Key key) {
        if (key == Defaults::Key::AttributionFormat)
            refresh();
    });
    // No view can be attached during construction, so the first rows need no model reset.
    m_rows = rows(presenter->reportState());
}

void CSVTableModel::refresh()
{
    // The list has to change between the two reset calls. Views then discard their old indexes and
    // ask for the row count again, so it may grow or shrink freely.
    beginResetModel();
    m_rows = rows(m_presenter->reportState());
    endResetModel();
}

int CSVTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CSVTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant CSVTableModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, nested, out of range or from another model, so the row and
    // column lookups below stay in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.cells.at(std::size_t(index.column()));
    case Qt::BackgroundRole: {
        const QColor tint = background(row, Symbols::primary(nullptr));
        return tint.isValid() ? QVariant(QBrush(tint)) : QVariant();
    }
    case Qt::ForegroundRole:
        return QBrush(Symbols::secondary(nullptr));
    case Qt::FontRole:
        return MainStyle::font(10);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant CSVTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return header(section);
    case Qt::FontRole:
        return MainStyle::font(10, QFont::DemiBold);
    case Qt::ForegroundRole:
        return QBrush(Symbols::primary(nullptr));
    default:
        return {};
    }
}

Qt::ItemFlags CSVTableModel::flags(const QModelIndex &index) const
{
    // Neither the selectable nor the editable flag is given, so the rows stay read-only whatever a
    // view's own settings are.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
