/*
 * Mirrors the update state of the help page's presenter. One method, refresh(), redraws heading,
 * log box and button from the presenter's current values, once at construction and again on
 * updateCoreChanged. A click only calls the presenter; the widgets change when its signal comes
 * back.
 */
#include "ui/help/UpdateCoreSection.h"

#include "ui/help/HelpBlocks.h"
#include "ui/help/HelpPagePresenter.h"
#include "ui/help/HelpTexts.h"
#include "ui/widgets/BusySpinner.h"
#include "ui/widgets/MainStyle.h"
#include "ui/widgets/UpdateLogSection.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using MainStyle::Tone;

namespace {

// Sets both text roles, WindowText for labels and ButtonText for buttons. The Disabled group keeps
// its colours.
void setTextColor(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, color);
        pal.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(pal);
}

} // namespace

// The log box must be initialised before the log, which takes it as parent; members are
// initialised in the order the header declares them.
UpdateCoreSection::UpdateCoreSection(HelpPagePresenter *presenter, QWidget *parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_heading(HelpBlocks::heading(HelpTexts::updateCoreHeading, this))
    , m_logBox(HelpBlocks::tintedBox(0.04, 10, 4, this))
    , m_log(new UpdateLogSection(presenter->tools(), m_logBox))
    , m_button(new QPushButton(this))
{
    QVBoxLayout *layout = HelpBlocks::column(this, 8);
    layout->addWidget(m_heading);
    layout->addWidget(HelpBlocks::body(HelpTexts::updateCoreDescription(), this));
    m_logBox->layout()->addWidget(m_log);
    layout->addWidget(m_logBox);
    m_button->setObjectName(QStringLiteral("updateCoreButton"));
    m_button->setFont(MainStyle::font(12));
    m_button->setAutoDefault(false);
    // A click does not take the keyboard focus: a focused button that turns disabled hands the
    // focus on, and the scroll area would scroll the page to the widget that takes it.
    m_button->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_button, 0, Qt::AlignLeft);

    connect(m_button, &QPushButton::clicked, m_presenter, &HelpPagePresenter::pressUpdateCore);
    connect(m_presenter, &HelpPagePresenter::updateCoreChanged, this, &UpdateCoreSection::refresh);
    refresh();
}

void UpdateCoreSection::refresh()
{
    switch (m_presenter->updateCoreHeadingTone()) {
    case HelpPagePresenter::HeadingTone::Default:
        MainStyle::setTone(m_heading, Tone::Primary);
        break;
    case HelpPagePresenter::HeadingTone::Sweep:
        // The colour is read once per refresh, so each step of the sweep needs its own
        // updateCoreChanged to show.
        setTextColor(m_heading, m_presenter->updateCoreSweepColor());
        break;
    case HelpPagePresenter::HeadingTone::Accent:
        MainStyle::setTone(m_heading, Tone::Accent);
        break;
    }

    const HelpPagePresenter::UpdateCoreLook look = m_presenter->updateCoreLook();
    m_logBox->setVisible(look.logShown);
    m_log->spinner()->setVisible(look.spinnerShown);
    m_button->setText(look.buttonLabel);
    // The Tab key can still give the button the focus, so it is dropped here before disabling
    // would pass it to another widget.
    if (!look.buttonEnabled && m_button->hasFocus())
        m_button->clearFocus();
    m_button->setEnabled(look.buttonEnabled);
    m_button->setProperty("tinted", look.tinted);
    // Starts from the section's palette, not the button's, so an untinted look drops the blue left
    // by an earlier one.
    QPalette pal = palette();
    if (look.tinted) {
        // Disabled is included so that a tinted button stays blue with white text while it cannot
        // be pressed.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Button, QColor(0x0a, 0x84, 0xff));
            pal.setColor(group, QPalette::ButtonText, Qt::white);
        }
    }
    m_button->setPalette(pal);
}
