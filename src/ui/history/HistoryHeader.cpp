#include "HistoryHeader.h"

#include "HistoryListModel.h"
#include "HistoryRowDelegate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using HistoryFilter::SortColumn;

HistoryHeader::HistoryHeader(HistoryListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_selectAll(new QCheckBox(this))
{
    setAutoFillBackground(true);
    QFont font = this->font();
    font.setPointSize(10);
    font.setWeight(QFont::DemiBold);
    setFont(font);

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

    const std::pair<SortColumn, int> columns[] = {
        {SortColumn::Date, HistoryRowDelegate::dateWidth},   {SortColumn::Username, HistoryRowDelegate::usernameWidth},
        {SortColumn::Title, 0},                              {SortColumn::Platform, HistoryRowDelegate::platformWidth},
        {SortColumn::Label, HistoryRowDelegate::labelWidth},
    };
    for (const auto &[column, width] : columns) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (width)
            button->setFixedWidth(width);
        button->setStyleSheet(QStringLiteral("QToolButton { text-align: left; border: none; padding: 0; }"));
        connect(button, &QToolButton::clicked, this, [this, column = column] { m_model->clickHeader(column); });
        layout->addWidget(button, width ? 0 : 1);
        m_buttons.append(button);
    }
    auto *hint = new QLabel(QStringLiteral("right-click\nor drag"), this);
    QFont small = hint->font();
    small.setPointSize(8);
    small.setWeight(QFont::Medium);
    hint->setFont(small);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFixedWidth(HistoryRowDelegate::lastWidth);
    hint->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(hint);

    connect(m_model, &HistoryListModel::queryChanged, this, &HistoryHeader::refresh);
    connect(m_model, &HistoryListModel::checksChanged, this, &HistoryHeader::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &HistoryHeader::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &HistoryHeader::refresh);
    refresh();
}

void HistoryHeader::refresh()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        const auto column = SortColumn(i);
        const bool active = column == m_model->sortColumn();
        QString text = HistoryListModel::columnTitle(column);
        if (active)
            text += m_model->sortAscending() ? QStringLiteral(" \u25B4") : QStringLiteral(" \u25BE");
        m_buttons[i]->setText(text);
        QPalette palette = m_buttons[i]->palette();
        QColor colour = this->palette().color(active ? QPalette::WindowText : QPalette::PlaceholderText);
        if (active)
            colour.setAlphaF(0.65f);
        palette.setColor(QPalette::ButtonText, colour);
        m_buttons[i]->setPalette(palette);
    }
    const QSignalBlocker block(m_selectAll);
    m_selectAll->setChecked(m_model->allShownChecked());
}
