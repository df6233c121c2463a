#include "QueueListView.h"

#include "MainWindowModel.h"
#include "QueueDisplay.h"
#include "QueueRow.h"
#include "widgets/MainStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
    column->addWidget(row);
    auto *under = new QHBoxLayout;
    under->setContentsMargins(12, 0, 12, 0);
    under->addWidget(divider(box));
    column->addLayout(under);
    return box;
}

} // namespace

QueueListView::QueueListView(MainWindowModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_skipNote(MainStyle::label({}, 10, Tone::Secondary, QFont::Normal, this))
    , m_scroll(new QScrollArea(this))
    , m_rowsBox(new QWidget(m_scroll))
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
    m_rowsColumn->addStretch(1);
    m_scroll->setWidget(m_rowsBox);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumHeight(kMaxListHeight);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: rgba(127,127,127,0.03); }"));
    column->addWidget(m_scroll);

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

    connect(clearButton, &QPushButton::clicked, m_model, &MainWindowModel::clearFinished);
    connect(m_model, &MainWindowModel::queueChanged, this, &QueueListView::refresh);
    connect(m_model, &MainWindowModel::selectionChanged, this, &QueueListView::refresh);
    refresh();
}

QList<QueueRow *> QueueListView::rows() const
{
    QList<QueueRow *> ordered;
    for (int i = 0; i < m_rowsColumn->count(); ++i) {
        if (QWidget *box = m_rowsColumn->itemAt(i)->widget())
            ordered.append(box->findChild<QueueRow *>());
    }
    return ordered;
}

QString QueueListView::notice() const
{
    return m_notice->isHidden() ? QString() : m_notice->text();
}

bool QueueListView::offersClearFinished() const
{
    return !m_clearRow->isHidden();
}

void QueueListView::refresh()
{
    const QList<QueueItem> items = m_model->items();
    const QList<QueueItem> sorted = QueueDisplay::sortedItems(items);

    // Rows are kept per item, so a progress update redraws a row instead of rebuilding it and a
    // row keeps its own state (the copied check mark) while it moves between the groups.
    QHash<QUuid, QueueRow *> kept;
    int position = 0;
    for (const QueueItem &item : sorted) {
        QueueRow *row = m_rowOf.take(item.id);
        if (!row)
            row = new QueueRow(m_model, item, m_rowsBox);
        row->setItem(item, m_model->selectedItemId() == item.id);
        QWidget *box = row->parentWidget() == m_rowsBox ? rowWithDivider(row, m_rowsBox) : row->parentWidget();
        m_rowsColumn->removeWidget(box);
        m_rowsColumn->insertWidget(position++, box);
        kept.insert(item.id, row);
    }
    for (QueueRow *gone : std::as_const(m_rowOf)) {
        QWidget *box = gone->parentWidget();
        m_rowsColumn->removeWidget(box);
        delete box;
    }
    m_rowOf = kept;

    const std::optional<QString> skipNote = m_model->redownloadSkipNote();
    m_skipNote->setText(skipNote.value_or(QString()));
    m_skipNote->setVisible(skipNote.has_value());
    const QString notice = QueueDisplay::oneAtATimeNotice(items);
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    m_clearRow->setVisible(QueueDisplay::hasDone(items));

    // The list grows with its rows up to its cap, then scrolls.
    m_rowsBox->adjustSize();
    m_scroll->setFixedHeight(qMin(m_rowsBox->sizeHint().height(), kMaxListHeight));
    setVisible(!items.isEmpty());
}
