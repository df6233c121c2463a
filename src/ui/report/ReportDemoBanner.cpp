/*
 * Fills the tour's banner from the presenter's current ReportTourBanner and sends each button
 * click back to that presenter. The constructor makes a fixed set of paragraph labels and buttons
 * beside the frame's own next, prev and skip buttons; refresh() then runs once at the end of
 * construction and again on each tourBannerChanged, filling, showing or hiding what is already
 * there. A click alters nothing here directly: the banner moves on when the presenter signals.
 */
#include "ui/report/ReportDemoBanner.h"

#include "ui/report/ProjectAnalysisPresenter.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The most paragraphs a step has.
constexpr int paragraphLines = 3;

} // namespace

ReportDemoBanner::ReportDemoBanner(ProjectAnalysisPresenter *presenter, QWidget *parent)
    : TourBannerFrame(parent)
    , m_presenter(presenter)
    , m_installed(addButton(Place::Column, QStringLiteral("i've installed it!"), 12, QFont::DemiBold, 1.0))
    , m_later(addButton(Place::Column, QStringLiteral("i'll do it later"), 11, QFont::Normal, 0.7))
    , m_restart(addButton(Place::Row, QStringLiteral("restart tour"), 11, QFont::Normal, 0.55))
{
    setObjectName(QStringLiteral("reportTourBanner"));
    textColumn()->setSpacing(4);
    for (int n = 0; n < paragraphLines; ++n) {
        QLabel *line = addTextLine(12);
        line->setTextFormat(Qt::RichText);
        line->setTextInteractionFlags(Qt::NoTextInteraction);
        m_paragraphs.append(line);
    }
    textColumn()->addStretch();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The presenter is also the connection's context object, so Qt drops the connection when the
    // presenter is destroyed and the captured pointer is not used after that.
    const auto click = [presenter](QPushButton *button, ReportTourButton which) {
        connect(button, &QPushButton::clicked, presenter, [presenter, which] { presenter->tourButtonClicked(which); });
    };
    click(nextButton(), ReportTourButton::Next);
    click(prevButton(), ReportTourButton::Prev);
    click(skipButton(), ReportTourButton::Skip);
    click(m_restart, ReportTourButton::Restart);
    click(m_installed, ReportTourButton::Installed);
    click(m_later, ReportTourButton::Later);
    connect(presenter, &ProjectAnalysisPresenter::tourBannerChanged, this, &ReportDemoBanner::refresh);
    refresh();
}

QStringList ReportDemoBanner::paragraphs() const
{
    QStringList shown;
    // isHidden() asks for the label's own flag. isVisible() would also be false while the banner's
    // window is not on screen, and the list would then come back empty.
    for (QLabel *line : m_paragraphs) {
        if (!line->isHidden())
            shown.append(line->text());
    }
    return shown;
}

void ReportDemoBanner::refresh()
{
    const ReportTourBanner banner = m_presenter->tourBanner();
    setVisible(banner.shown);
    // A hidden banner keeps the last step's texts and button states; the next shown step sets
    // every one of them again.
    if (!banner.shown)
        return;
    // Past the end of the list value() gives an empty string, so for one paragraph labels 1 and 2
    // are cleared and hidden. The labels set the limit: a fourth paragraph would not appear.
    for (int n = 0; n < m_paragraphs.size(); ++n) {
        m_paragraphs.at(n)->setText(tourRichText(banner.paragraphs.value(n)));
        m_paragraphs.at(n)->setVisible(n < banner.paragraphs.size());
    }
    nextButton()->setVisible(!banner.preferences);
    skipButton()->setVisible(!banner.preferences);
    m_installed->setVisible(banner.preferences);
    m_later->setVisible(banner.preferences);
    m_restart->setVisible(banner.preferences);
    prevButton()->setVisible(banner.showPrev);
}
