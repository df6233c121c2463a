/*
 * Holds the items of a batch sheet as a list model and counts the asynchronous work done on them.
 * start() runs the probe, sets the offline flag and then scans; installItems() publishes a new
 * list, and later edits pass through changeItem(), which finds the item by id and announces real
 * changes. Work wrapped in tracked() raises m_busy until it ends, and that count decides when
 * idle() is emitted and when a released model may delete itself.
 */
#include "core/adoption/BatchAdoptModel.h"

#include "core/adoption/ConnectivityProbe.h"

#include <QPromise>
#include <QThread>
#include <QTimer>

#include <memory>
#include <type_traits>

// Counts the work from this call until it finishes or is cancelled. The continuations take the
// model as context, so m_busy changes on its thread. A cancelled future ends as a normal one, with
// T() as its value, which is false for bool.
template <typename T>
QFuture<T> BatchAdoptModel::tracked(QFuture<T> work)
{
    beginWork();
    if constexpr (std::is_void_v<T>) {
        return work.then(this, [this] { endWork(); }).onCanceled(this, [this] { endWork(); });
    } else {
        return work.then(this, [this](T value) {
                       endWork();
                       return value;
                   })
            .onCanceled(this, [this] {
                endWork();
                return T();
            });
    }
}

// The template is defined in this source file, so other sources can link only against the types
// instantiated here; a further result type needs its own line.
template QFuture<void> BatchAdoptModel::tracked(QFuture<void>);
template QFuture<bool> BatchAdoptModel::tracked(QFuture<bool>);

BatchAdoptModel::BatchAdoptModel(const QStringList &files, Library &library, QObject *parent)
    : QAbstractListModel(parent)
    , m_files(files)
    , m_library(library)
{
    m_processPool.setMaxThreadCount(QThread::idealThreadCount());
}

// The pool's destructor waits for reads already running, so emptying the queue first keeps that
// wait short.
BatchAdoptModel::~BatchAdoptModel()
{
    // Reads not yet started are dropped; the few running end within their time limit.
    m_processPool.clear();
}

int BatchAdoptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant BatchAdoptModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BatchItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.filename;
    case Qt::CheckStateRole:
        return item.selected ? Qt::Checked : Qt::Unchecked;
    case StatusTextRole:
        return item.displayStatus();
    case CanAdoptRole:
        return item.canAdopt();
    default:
        return {};
    }
}

bool BatchAdoptModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // flags() also checks the index, so the row used below is in range, and it offers the tick
    // only while the item can be adopted.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool selected = value.toInt() == Qt::Checked;
    return changeItem(m_items.at(index.row()).id, [selected](BatchItem &item) { item.selected = selected; }, false);
}

Qt::ItemFlags BatchAdoptModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_items.at(index.row()).canAdopt())
        shown |= Qt::ItemIsUserCheckable;
    return shown;
}

QHash<int, QByteArray> BatchAdoptModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(StatusTextRole, "statusText");
    names.insert(CanAdoptRole, "canAdopt");
    return names;
}

QFuture<void> BatchAdoptModel::start()
{
    // unwrap() makes the future last until the scan ends, not just until it is launched. The probe
    // and the whole chain are counted separately: when the probe ends, the count drops from 2 to
    // 1, so idle() is not emitted between probe and scan.
    return tracked(checkConnectivity()
                       .then(this, [this](bool online) {
                           setOffline(!online);
                           return scanFiles();
                       })
                       .unwrap());
}

QFuture<bool> BatchAdoptModel::checkConnectivity()
{
    return tracked(ConnectivityProbe::checkConnectivity(m_network));
}

void BatchAdoptModel::updateItem(int row, const std::function<void(BatchItem &)> &change)
{
    if (row < 0 || row >= m_items.size())
        return;
    changeItem(m_items.at(row).id, change, false);
}

int BatchAdoptModel::rowOf(const QUuid &id) const
{
    // An id that is no longer in the list gives -1, so a late answer for a replaced item is
    // dropped by changeItem().
    return m_rows.value(id, -1);
}

bool BatchAdoptModel::changeItem(const QUuid &id, const std::function<void(BatchItem &)> &change,
                                 bool unlessAdopted)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // The change is made on a copy so that it can be compared with the stored item: without a
    // difference no signal goes out, yet the result is still true. The change must leave the id
    // alone, since m_rows is keyed by it.
    BatchItem item = m_items.at(row);
    // A late look-up must not show an adopted file as adoptable again.
    if (unlessAdopted && item.isSettledByAdoption())
        return false;
    change(item);
    if (item == m_items.at(row))
        return true;
    m_items[row] = item;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
    Q_EMIT itemChanged(row);
    return true;
}

void BatchAdoptModel::installItems(QList<BatchItem> items)
{
    // The id index is rebuilt inside the reset, so by the time views read the list again it
    // matches the new rows.
    beginResetModel();
    m_items = std::move(items);
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (qsizetype row = 0; row < m_items.size(); ++row)
        m_rows.insert(m_items.at(row).id, int(row));
    endResetModel();
}

void BatchAdoptModel::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT scanningChanged(scanning);
}

void BatchAdoptModel::setOffline(bool offline)
{
    if (m_isOffline == offline)
        return;
    m_isOffline = offline;
    Q_EMIT offlineChanged(offline);
}

QFuture<void> BatchAdoptModel::pause()
{
    return pause(m_lookupPause);
}

QFuture<void> BatchAdoptModel::pause(std::chrono::milliseconds length)
{
    // The timer's lambda shares ownership of the promise, keeping it alive after this function
    // returns. If the model is destroyed first, the timer never fires, and dropping the unfinished
    // promise cancels the future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(length, this, [promise] { promise->finish(); });
    return promise->future();
}

void BatchAdoptModel::beginWork()
{
    ++m_busy;
}

void BatchAdoptModel::endWork()
{
    if (--m_busy > 0)
        return;
    Q_EMIT idle();
    // Deletion is deferred because this runs inside a continuation of the model itself, which must
    // return first.
    if (m_released)
        deleteLater();
}

void BatchAdoptModel::releaseWhenIdle()
{
    // Set before the count is checked, so that with work still running the last endWork() does the
    // deletion.
    m_released = true;
    if (m_busy == 0)
        deleteLater();
}
