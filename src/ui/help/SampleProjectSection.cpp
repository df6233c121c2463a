#include "SampleProjectSection.h"

#include "HelpBlocks.h"
#include "HelpPageModel.h"
#include "HelpTexts.h"
#include "widgets/MainStyle.h"

#include <QPushButton>
#include <QVBoxLayout>

SampleProjectSection::SampleProjectSection(HelpPageModel *model, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *layout = HelpBlocks::column(this, 8);
    layout->addWidget(HelpBlocks::heading(HelpTexts::sampleProjectHeading, this));
    layout->addWidget(HelpBlocks::body(
        QStringLiteral("New to source reports? Load a demo timeline -- 5 identified sources, 1 Getty Images clip "
                       "detected automatically from its filename, and 2 untracked clips."),
        this));
    m_load = new QPushButton(QStringLiteral("load demo project"), this);
    m_load->setFont(MainStyle::font(12));
    m_load->setAutoDefault(false);
    layout->addWidget(m_load, 0, Qt::AlignLeft);
    connect(m_load, &QPushButton::clicked, model, &HelpPageModel::loadDemoProject);
}
