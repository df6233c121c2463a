/*
 * Draws the queue section and keeps one box, a row with its divider, per model row. The
 * constructor builds the fixed parts, connects the model's and the presenter's signals and then
 * fills the list through rebuildRows. Model signals change single boxes, queueChanged refreshes
 * the texts around them and selectionChanged updates the rows concerned. m_boxes, the layout
 * m_rowsColumn and the model must agree position by position, so each slot that adds, removes or
 * moves boxes updates both containers. Changes of height end in fitHeight, which sets the scroll
 * area's limits.
 */
#include "ui/main/QueueListView.h"

#include "core/download/QueueListModel.h"
#include "ui/main/QueueDisplay.h"
#include "ui/main/QueueListPresenter.h"
#include "ui/main/QueueRow.h"
#include "ui/widgets/MainStyle.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

using MainStyle::Tone;

namespace {

constexpr int kMaxListHeight = 200;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(127,127,127,0.35);"));
    line->setFixedHeight(1);
    return line;
}

// A row and the divider under it, kept together so the list can be reordered by moving them.
QWidget *rowWithDivider(QueueRow *row, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adding the row to this layout makes the box its parent, so findChild on the box finds it and
    // deleting the box deletes it too.
    column->addWidget(row);
    auto *under = new QHBoxLayout;
    under->setContentsMargins(12, 0, 12, 0);
    under->addWidget(divider(box));
    column->addLayout(under);
    return box;
}

QueueItem itemAt(const QAbstractItemModel *rows, int position)
{
    return rows->index(position, 0).data(QueueListModel::ItemRole).value<QueueItem>();
}

// The rows' box tells its list when a row grows or shrinks (a wrapped error line, a status line
// that comes or goes), so the list's height follows.
class RowsBox : public QWidget
{
public:
    RowsBox(std::function<void()> resized, QWidget *parent)
        : QWidget(parent)
        , m_resized(std::move(resized))
    {
    }

protected:
    bool event(QEvent *event) override
    {
        const bool handled = QWidget::event(event);
        // Qt sends LayoutRequest when, for example, a child's size hint or visibility has changed.
        // The base class handles it first and its result is returned, so the callback only
        // watches.
        if (event->type() == QEvent::LayoutRequest)
            m_resized();
        return handled;
    }

private:
    std::function<void()> m_resized;
};

// The list asks for the height its rows fill, up to its cap; the plain scroll area would ask for
// the first size its rows had.
class RowsScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    // The maximum is the height that fitHeight worked out, so hint and limit change together.
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), maximumHeight()}; }
};

} // namespace

// The initialisers depend on the order of the members in the class: the box takes m_scroll as
// parent and the column is installed on the box, so m_scroll, m_rowsBox and m_rowsColumn must stay
// declared in that order.
QueueListView::QueueListView(QueueListPresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_rows(presenter->queueRows())
    , m_skipNote(MainStyle::label({}, 10, Tone::Secondary, QFont::Normal, this))
    , m_scroll(new RowsScroll(this))
    , m_rowsBox(new RowsBox([this] { fitHeight(); }, m_scroll))
    , m_rowsColumn(new QVBoxLayout(m_rowsBox))
    , m_notice(MainStyle::label({}, 10, Tone::Secondary, QFont::Normal, this))
    , m_clearRow(new QWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 0, 24, 0);
    top->addWidget(divider(this));
    column->addLayout(top);

    m_skipNote->setWordWrap(true);
    m_skipNote->setContentsMargins(24, 6, 24, 0);
    column->addWidget(m_skipNote);

    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    // The stretch takes spare height so that rows stay at the top. Rows are inserted before it,
    // which keeps a box's layout index equal to its index in m_boxes.
    m_rowsColumn->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("queueRows"));
    m_scroll->setWidget(m_rowsBox);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: rgba(127,127,127,0.03); }"));
    column->addWidget(m_scroll, 1);

    m_notice->setObjectName(QStringLiteral("oneAtATimeNotice"));
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(24, 4, 24, 0);
    column->addWidget(m_notice);

    auto *clear = new QHBoxLayout(m_clearRow);
    clear->setContentsMargins(24, 4, 24, 0);
    clear->addStretch(1);
    QPushButton *clearButton = MainStyle::plainButton(QStringLiteral("clear finished"), 10, Tone::Secondary,
                                                      QFont::Normal, m_clearRow);
    clearButton->setObjectName(QStringLiteral("clearFinished"));
    clear->addWidget(clearButton);
    column->addWidget(m_clearRow);

    connect(clearButton, &QPushButton::clicked, m_presenter, &QueueListPresenter::clearFinished);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { insertRows(first, last); });
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeRows(first, last); });
    connect(m_rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { updateRows(from.row(), to.row()); });
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &QueueListView::reorderRows);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &QueueListView::rebuildRows);
    // The notes and "clear finished" read the list as a whole, but build no row.
    connect(m_presenter, &QueueListPresenter::queueChanged, this, &QueueListView::refresh);
    connect(m_presenter, &QueueListPresenter::selectionChanged, this, &QueueListView::updateSelection);
    // The model may already hold rows, and its signals only report later changes.
    rebuildRows();
}

QList<QueueRow *> QueueListView::rows() const
{
    QList<QueueRow *> ordered;
    ordered.reserve(m_boxes.size());
    for (QWidget *box : m_boxes)
        ordered.append(box->findChild<QueueRow *>());
    return ordered;
}

QueueRow *QueueListView::rowAt(int position) const
{
    return m_boxes.at(position)->findChild<QueueRow *>();
}

QString QueueListView::notice() const
{
    // isHidden() reports the label's own flag, so the answer holds even while the window is not on
    // screen; isVisible() would be false then.
    return m_notice->isHidden() ? QString() : m_notice->text();
}

bool QueueListView::offersClearFinished() const
{
    return !m_clearRow->isHidden();
}

void QueueListView::insertRows(int first, int last)
{
    // Ascending, so each box lands on its final index: for 2 to 3, the second goes in right after
    // the first.
    for (int position = first; position <= last; ++position) {
        const QueueItem item = itemAt(m_rows, position);
        auto *row = new QueueRow(m_presenter, item, m_rowsBox);
        // The constructor is given no selected flag, so a picked row that is built anew gets its
        // mark here.
        row->setItem(item, item.id == m_selectedId);
        QWidget *box = rowWithDivider(row, m_rowsBox);
        m_rowsColumn->insertWidget(position, box);
        // Shown now rather than when the event loop comes round, so the list's height counts it.
        box->show();
        m_boxes.insert(position, box);
    }
    fitHeight();
}

void QueueListView::removeRows(int first, int last)
{
    // Descending, because each removal shifts later boxes up: for 1 to 3 it takes 3, 2, 1 and no
    // index goes stale.
    for (int position = last; position >= first; --position) {
        QWidget *box = m_boxes.takeAt(position);
        m_rowsColumn->removeWidget(box);
        delete box;
    }
    fitHeight();
}

void QueueListView::updateRows(int first, int last)
{
    for (int position = first; position <= last; ++position)
        rowAt(position)->setItem(itemAt(m_rows, position), rowAt(position)->itemId() == m_selectedId);
}

void QueueListView::reorderRows()
{
    // An item changed group: the rows whose place moved go to their new place, the others stay.
    QList<QWidget *> ordered;
    ordered.reserve(m_boxes.size());
    // layoutChanged does not say which rows moved, so each model row finds its box by id. This
    // relies on every model row having its box already, which the insert and remove slots see to.
    for (int position = 0; position < m_rows->rowCount(); ++position) {
        const QUuid id = m_rows->index(position, 0).data(QueueListModel::IdRole).toUuid();
        const auto found = std::find_if(m_boxes.cbegin(), m_boxes.cend(),
                                        [&](QWidget *box) { return box->findChild<QueueRow *>()->itemId() == id; });
        ordered.append(*found);
    }
    for (int position = 0; position < ordered.size(); ++position) {
        // With boxes A, B, C and the new order C, A, B, only C is moved: once it is at 0, A and B
        // already sit at 1 and 2.
        if (m_rowsColumn->indexOf(ordered.at(position)) == position)
            continue;
        m_rowsColumn->removeWidget(ordered.at(position));
        m_rowsColumn->insertWidget(position, ordered.at(position));
    }
    m_boxes = ordered;
}

void QueueListView::rebuildRows()
{
    // Counted from m_boxes, not from the model, which already holds its new rows after a reset.
    // Three boxes give the inclusive range 0 to 2.
    if (!m_boxes.isEmpty())
        removeRows(0, int(m_boxes.size()) - 1);
    if (m_rows->rowCount() > 0)
        insertRows(0, m_rows->rowCount() - 1);
    refresh();
}

void QueueListView::updateSelection()
{
    const QUuid before = m_selectedId;
    m_selectedId = m_presenter->selectedItemId();
    for (int position = 0; position < m_boxes.size(); ++position) {
        QueueRow *row = rowAt(position);
        // Only the rows that lose or gain the mark are set again, from the item they already hold;
        // picking the same row twice sets that one row.
        if (row->itemId() == before || row->itemId() == m_selectedId)
            row->setItem(row->item(), row->itemId() == m_selectedId);
    }
}

void QueueListView::refresh()
{
    const QList<QueueItem> items = m_presenter->items();
    const std::optional<QString> skipNote = m_presenter->redownloadSkipNote();
    m_skipNote->setText(skipNote.value_or(QString()));
    m_skipNote->setVisible(skipNote.has_value());
    const QString notice = QueueDisplay::oneAtATimeNotice(items);
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_clearRow->setVisible(QueueDisplay::hasDone(items));
    setVisible(!items.isEmpty());
}

void QueueListView::fitHeight()
{
    // The list asks for all its rows up to its cap and scrolls beyond; when the window has less
    // room it gives way down to its first row, never below.
    const int content = m_rowsColumn->sizeHint().height();
    const int first = m_boxes.isEmpty() ? 0 : m_boxes.first()->sizeHint().height();
    // Five rows of 60 pixels give a maximum of 200 and a minimum of 60. A first row of 240 gives
    // 200 for both, since the minimum is held to the maximum.
    const int wanted = qMin(content, kMaxListHeight);
    // Runs on each layout request of the rows, so it leaves early when both limits already hold
    // and spares the window another layout pass.
    if (m_scroll->maximumHeight() == wanted && m_scroll->minimumHeight() == qMin(first, wanted))
        return;
    m_scroll->setMaximumHeight(wanted);
    m_scroll->setMinimumHeight(qMin(first, wanted));
    updateGeometry();
}
