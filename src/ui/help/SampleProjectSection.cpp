/*
 * Lays out a heading, a text and a button, and leaves the work to the help page's presenter.
 */
#include "ui/help/SampleProjectSection.h"

#include "ui/help/HelpBlocks.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpTexts.h"
#include "ui/widgets/MainStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The presenter is used only to make the connection and is not kept; Qt drops the connection when
// either the button or the presenter is destroyed.
SampleProjectSection::SampleProjectSection(HelpPagePresenter *presenter, QWidget *parent)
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
    // Keeps Enter from loading the demo when the page sits in a dialog.
    m_load->setAutoDefault(false);
    layout->addWidget(m_load, 0, Qt::AlignLeft);
    connect(m_load, &QPushButton::clicked, presenter, &HelpPagePresenter::loadDemoProject);
}
