/*
 * Flattens the two lists of a scan into rows, each a heading or a full path, with the untracked
 * section first and no heading for an empty section. After construction the methods here change
 * only the set of selected paths: press toggles one, selectAllUntracked takes them all, and both
 * signal the change. filesToAdopt hands that set out in a stable order.
 */
#include "ui/settings/UntrackedClipsModel.h"

#include "ui/widgets/MainStyle.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString fileName(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the whole text comes back.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

UntrackedClipsModel::UntrackedClipsModel(const UntrackedScanResults &results, QObject *parent)
    : QAbstractListModel(parent)
    , m_results(results)
{
    if (!results.untracked.isEmpty()) {
        m_rows.append({true, false, QStringLiteral("not in library -- %1").arg(results.untracked.size())});
        for (const QString &path : results.untracked)
            m_rows.append({false, false, path});
    }
    if (!results.tracked.isEmpty()) {
        m_rows.append({true, true, QStringLiteral("already tracked -- %1").arg(results.tracked.size())});
        for (const QString &path : results.tracked)
            m_rows.append({false, true, path});
    }
}

int UntrackedClipsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant UntrackedClipsModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model or past the last row before the row is looked up.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.header ? row.text : fileName(row.text);
    case Qt::ToolTipRole:
        return row.header ? QVariant() : QVariant(MainStyle::plainToolTip(row.text));
    case IsHeaderRole:
        return row.header;
    case AccentRole:
        // A heading carries the tracked flag of its section, so only the untracked heading is
        // accented.
        return row.header && !row.tracked;
    case TrackedRole:
        return row.tracked;
    case SelectedRole:
        return !row.header && m_selected.contains(row.text);
    case FolderRole:
        return row.header ? QVariant() : QVariant(QFileInfo(row.text).path());
    case PathRole:
        return row.header ? QVariant() : QVariant(MainStyle::plainToolTip(row.text));
    default:
        return {};
    }
}

Qt::ItemFlags UntrackedClipsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    const Row &row = m_rows.at(index.row());
    // Untracked rows are enabled but not selectable, which keeps the view's own selection out of
    // it; press does the choosing.
    return row.header || row.tracked ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}

void UntrackedClipsModel::press(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).header || m_rows.at(row).tracked)
        return;
    const QString &path = m_rows.at(row).text;
    // remove tells whether the path was there, so a first press selects it and a second one
    // deselects it.
    if (!m_selected.remove(path))
        m_selected.insert(path);
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {SelectedRole});
    Q_EMIT selectionChanged();
}

void UntrackedClipsModel::selectAllUntracked()
{
    // Replaces the earlier selection. As a set it holds a path once even if the scan lists it
    // twice, and selectedText counts it once.
    m_selected = QSet<QString>(m_results.untracked.cbegin(), m_results.untracked.cend());
    // The range also spans headings and tracked rows, which saves working out where the section
    // ends. With no rows there is no index to report.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

QString UntrackedClipsModel::selectedText() const
{
    return QStringLiteral("%1 selected").arg(m_selected.size());
}

QStringList UntrackedClipsModel::filesToAdopt() const
{
    QStringList files(m_selected.cbegin(), m_selected.cend());
    // Plain character order on the name; the full path only settles equal names, so the order
    // never depends on the set's.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        const int byName = fileName(a).compare(fileName(b), Qt::CaseSensitive);
        // /a/x.mp4 and /b/x.mp4 tie on the name, so the paths decide; /z/A.mp4 comes before
        // /a/b.mp4 because capitals sort first.
        return byName != 0 ? byName < 0 : a < b;
    });
    return files;
}
