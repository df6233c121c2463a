/*
 * Lays out the select-all box, the sort titles and the hint at the row delegate's widths, then
 * keeps them in step with the model and the list below. A title click only changes the model's
 * query; the model's signals lead to refresh(), which reads the sort and the checks back. Geometry
 * takes a separate path: once alignWith() has stored the scroll area, a resize of the header or of
 * the viewport ends in followRows(), which only rewrites the layout's margins.
 */
#include "ui/history/HistoryHeader.h"

#include "ui/history/HistoryListModel.h"
#include "ui/history/HistoryRowDelegate.h"
#include "ui/widgets/MainStyle.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

using HistoryFilter::SortColumn;

HistoryHeader::HistoryHeader(HistoryListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_selectAll(new QCheckBox(this))
{
    // Opaque, so that rows scrolling under the pinned header never show through it.
    setAutoFillBackground(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(HistoryRowDelegate::padding, 3, HistoryRowDelegate::padding, 3);
    layout->setSpacing(0);
    auto *boxCell = new QWidget(this);
    boxCell->setFixedWidth(HistoryRowDelegate::checkWidth);
    auto *boxLayout = new QHBoxLayout(boxCell);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(m_selectAll, 0, Qt::AlignCenter);
    layout->addWidget(boxCell);
    // The checkbox shows a computed state: a click asks the model, which answers with refresh().
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) { m_model->setAllShownChecked(on); refresh(); });

    // The order must match SortColumn's values, because refresh() turns a button's index back into
    // a column. A width of 0 marks the one that stretches over what the fixed columns leave.
    const std::pair<SortColumn, int> columns[] = {
        {SortColumn::Date, HistoryRowDelegate::dateColumnWidth()},   {SortColumn::Username, HistoryRowDelegate::usernameWidth},
        {SortColumn::Title, 0},                              {SortColumn::Platform, HistoryRowDelegate::platformWidth},
        {SortColumn::Label, HistoryRowDelegate::labelWidth},
    };
    for (const auto &[column, width] : columns) {
        QPushButton *button = MainStyle::plainButton(HistoryListModel::columnTitle(column), 10, MainStyle::Tone::Secondary,
                                                     QFont::DemiBold, this);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; background: transparent; padding: 0px; text-align: left; }"));
        button->setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (width)
            button->setFixedWidth(width);
        // The init-capture copies the column, so the handler does not depend on the loop's array.
        connect(button, &QPushButton::clicked, this, [this, column = column] { m_model->clickHeader(column); });
        layout->addWidget(button, width ? 0 : 1);
        m_buttons.append(button);
    }
    QLabel *hint = MainStyle::label(QStringLiteral("right-click\nor drag"), 8, MainStyle::Tone::Secondary,
                                    QFont::Medium, this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFixedWidth(HistoryRowDelegate::lastWidth);
    layout->addWidget(hint);

    // The tick depends on which rows are shown as well as on their checks, so resets and
    // insertions call refresh() too.
    connect(m_model, &HistoryListModel::queryChanged, this, &HistoryHeader::refresh);
    connect(m_model, &HistoryListModel::checksChanged, this, &HistoryHeader::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryHeader::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &HistoryHeader::refresh);
    refresh();
}

void HistoryHeader::alignWith(QAbstractScrollArea *rows)
{
    m_rows = rows;
    rows->viewport()->installEventFilter(this);
    // The viewport may already have its final size, with no resize event left to come.
    followRows();
}

bool HistoryHeader::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport narrows when the scroll bar appears and widens when it goes.
    if (m_rows && watched == m_rows->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        followRows();
    // The base returns false, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void HistoryHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resizes can arrive before alignWith() has set the list.
    if (m_rows)
        followRows();
}

void HistoryHeader::followRows()
{
    const QWidget *viewport = m_rows->viewport();
    // Both are mapped to the header's window, so the list must sit in that same window. With a
    // header 800 wide and a viewport 783 wide starting at 1, left is 1 and right is 800 - 784 =
    // 16.
    const QPoint origin = viewport->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    const int left = std::max(0, origin.x());
    const int right = std::max(0, width() - (origin.x() + viewport->width()));
    layout()->setContentsMargins(HistoryRowDelegate::padding + left, 3, HistoryRowDelegate::padding + right, 3);
}

// The select-all click calls this directly as well: with no rows shown, setAllShownChecked()
// returns without a signal, and the box would keep the click's tick.
void HistoryHeader::refresh()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const auto column = SortColumn(i);
        const bool active = column == m_model->sortColumn();
        QString text = HistoryListModel::columnTitle(column);
        if (active)
            text += m_model->sortAscending() ? QStringLiteral(" \u25B4") : QStringLiteral(" \u25BE");
        m_buttons[i]->setText(text);
        QColor colour = MainStyle::color(this, active ? MainStyle::Tone::Primary : MainStyle::Tone::Secondary);
        if (active)
            colour.setAlphaF(0.65f);
        QPalette palette = m_buttons[i]->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::ButtonText, colour);
        m_buttons[i]->setPalette(palette);
    }
    // Keeps toggled() from reaching users of selectAll() when only the model's state is being
    // shown.
    const QSignalBlocker block(m_selectAll);
    m_selectAll->setChecked(m_model->allShownChecked());
}
