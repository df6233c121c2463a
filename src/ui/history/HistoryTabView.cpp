#include "HistoryTabView.h"

#include "HistoryHeader.h"
#include "HistoryListModel.h"
#include "HistoryRowList.h"

#include <QFrame>
#include <QVBoxLayout>

HistoryTabView::HistoryTabView(HistoryListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    m_model->setParent(this);
    m_header = new HistoryHeader(model, this);
    m_rows = new HistoryRowList(model, this);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(divider);
    layout->addWidget(m_rows, 1);
}
