/*
 * Moves the tour on, back or out by writing its keys in Defaults, and works out the current stop
 * from those keys whenever it is asked. A key change, from here or elsewhere, returns through
 * onKeyChanged, which winds up the adoption stop when it has been left and announces the new
 * position. The adoption page is not a key, so setAdoptPage announces it separately. The source
 * editor is opened, filled and emptied through TourWindow.
 */
#include "ui/main/rules/GuidedTour.h"

#include "core/records/Library.h"
#include "core/base/AppBus.h"
#include "core/base/Defaults.h"
#include "core/support/DemoProject.h"
#include "core/support/TourFinish.h"

namespace {

// These are the keys position() reads. One read there but missing here would move the tour without
// positionChanged being sent.
bool isTourKey(Defaults::Key key)
{
    return key == Defaults::Key::OnboardingStep || key == Defaults::Key::OnboardingMainStep
        || key == Defaults::Key::OnboardingReportStep;
}

} // namespace

// Fields not set here keep the draft's defaults. next() puts this draft in the editor when it
// leaves the first adoption page, then changes only category and title for the last one.
OriginalSourceDraft tourStockDemoDraft()
{
    OriginalSourceDraft draft;
    draft.category = SourceCategory::Stock;
    draft.title = QStringLiteral("LA Marathon Finish");
    draft.year = QStringLiteral("2024");
    draft.provider = QStringLiteral("Getty Images");
    draft.agency = QStringLiteral("Getty Editorial");
    draft.assetId = QStringLiteral("2043847521");
    draft.creator = QStringLiteral("Marisol Vantongeren");
    return draft;
}

GuidedTour::GuidedTour(Defaults &settings, Library &library, TourWindow *window, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_library(library)
    , m_window(window)
{
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(skipHintMs);
    // The timer only clears the key; onKeyChanged then tells the views, as it does for any other
    // change of the hint.
    connect(&m_hintTimer, &QTimer::timeout, this, [this] { m_settings.setTourSkipHintVisible(false); });
    connect(&settings, &Defaults::changed, this, &GuidedTour::onKeyChanged);
    // A run that starts in the middle of the adoption stop must also notice when that stop is
    // left.
    m_wasAdopting = position().stop == TourStop::Adopt;
    // A hint left over from the last run comes into view with the window and leaves as usual.
    if (skipHintVisible())
        m_hintTimer.start();
}

GuidedTour::~GuidedTour() = default;

TourPosition GuidedTour::position() const
{
    const Defaults &defaults = m_settings;
    return tourPosition(defaults.onboardingStep(), defaults.onboardingMainStep(),
                        defaults.onboardingReportStep(), m_adoptPage);
}

bool GuidedTour::skipHintVisible() const
{
    return m_settings.tourSkipHintVisible();
}

bool GuidedTour::adoptDropGlow() const
{
    const TourPosition now = position();
    return now.stop == TourStop::Adopt && m_adoptPage == 0;
}

bool GuidedTour::downloadAreaVisible() const
{
    return !(position().stop == TourStop::Adopt && m_adoptPage > 0);
}

bool GuidedTour::acceptsDrops() const
{
    // Refused while a stop of the tour is on screen in any window; keys outside the tour's
    // values show no stop, so they do not leave the window deaf to drops either.
    const TourStop stop = position().stop;
    return stop == TourStop::Card || stop == TourStop::Done;
}

void GuidedTour::takeTour()
{
    if (!cardVisible())
        return;
    Defaults &defaults = m_settings;
    // The main step is reset while the card still stands, so the tour does not open on a step left
    // from an earlier run.
    defaults.setOnboardingMainStep(0);
    defaults.setOnboardingStep(1);
    // An open history window reloads, so it shows the demo rows.
    AppBus::shared().postDownloadComplete();
}

void GuidedTour::skipCard()
{
    // Writes the same end value as skip(), but shows no hint and leaves the demo project alone.
    if (cardVisible())
        m_settings.setOnboardingStep(3);
}

void GuidedTour::next()
{
    Defaults &defaults = m_settings;
    const TourPosition now = position();
    switch (now.stop) {
    case TourStop::Main: {
        const qint64 mainStep = defaults.onboardingMainStep();
        // The main stops run 0, 1, 2; from 2, or any larger value, the tour goes to 3 and the
        // history window.
        if (mainStep == 0 || mainStep == 1) {
            defaults.setOnboardingMainStep(mainStep + 1);
        } else if (mainStep < 0) {
            // A damaged value starts the main stops over rather than skipping them.
            defaults.setOnboardingMainStep(0);
        } else {
            // The key is written before the window opens, so the window finds the tour already at
            // its stop.
            defaults.setOnboardingMainStep(3);
            m_window->openHistoryWindow();
        }
        return;
    }
    case TourStop::Adopt:
        if (now.page == 0) {
            m_window->setOriginalSourceDraft(tourStockDemoDraft());
            m_window->setOriginalSourceEditorOpen(true);
            setAdoptPage(1);
        } else if (now.page == 1) {
            // Starts from the draft in the editor, so whatever the user changed on the page before
            // stays, apart from category and title.
            OriginalSourceDraft draft = m_window->originalSourceDraft();
            draft.category = SourceCategory::FilmTV;
            draft.title = QStringLiteral("Star Wars");
            m_window->setOriginalSourceDraft(draft);
            setAdoptPage(2);
        } else {
            // The demo text is cleared and the page reset before the key moves on, so nothing of
            // the example is left in the editor at the next stop.
            closeEditor();
            m_window->setOriginalSourceDraft(OriginalSourceDraft());
            setAdoptPage(0);
            defaults.setOnboardingReportStep(9);
        }
        return;
    case TourStop::Labels:
        defaults.setSettingsSelectedTab(0);
        defaults.setOnboardingReportStep(10);
        defaults.setOnboardingBookmarkletFlash(true);
        Q_EMIT settingsWindowRequested();
        return;
    // Each hand-over below is the one the window that owns the stop makes from its last page.
    case TourStop::History:
        // The report step goes back to 0 first, so the report stop begins at its start and not at
        // an old value.
        defaults.setOnboardingReportStep(0);
        defaults.setOnboardingStep(2);
        return;
    case TourStop::Report:
        defaults.setOnboardingReportStep(8);
        return;
    case TourStop::Settings:
        finishTour(defaults, m_library);
        return;
    default:
        return;
    }
}

void GuidedTour::previous()
{
    Defaults &defaults = m_settings;
    const TourPosition now = position();
    // The main stop below subtracts one with no lower bound of its own, so showPrev has to be
    // false at its first step.
    if (!now.showPrev)
        return;
    switch (now.stop) {
    case TourStop::Main:
        defaults.setOnboardingMainStep(defaults.onboardingMainStep() - 1);
        return;
    case TourStop::Adopt:
        if (now.page == 0) {
            closeEditor();
            setAdoptPage(0);
            defaults.setOnboardingReportStep(7);
            m_window->openHistoryWindow();
        } else if (now.page == 1) {
            // The draft can stay as it is, since next() replaces it with the demo draft on the way
            // back to page 1.
            closeEditor();
            setAdoptPage(0);
        } else {
            // Back to the stock-agency page that the page-1 text speaks of; the rest is kept.
            OriginalSourceDraft draft = m_window->originalSourceDraft();
            draft.category = SourceCategory::Stock;
            m_window->setOriginalSourceDraft(draft);
            setAdoptPage(1);
        }
        return;
    case TourStop::Labels:
        defaults.setOnboardingReportStep(8);
        return;
    case TourStop::History:
        defaults.setOnboardingMainStep(2);
        return;
    case TourStop::Report:
        // Main step 3 is the history stop, so setting it before the onboarding step brings the
        // tour back there directly.
        defaults.setOnboardingMainStep(3);
        defaults.setOnboardingStep(1);
        return;
    case TourStop::Settings:
        defaults.setOnboardingBookmarkletFlash(false);
        defaults.setOnboardingReportStep(9);
        return;
    default:
        return;
    }
}

void GuidedTour::skipTour()
{
    switch (position().stop) {
    case TourStop::Main:
    case TourStop::Labels:
    case TourStop::History:
    case TourStop::Report:
    case TourStop::Settings:
        skip();
        return;
    case TourStop::Adopt:
        // The editor is closed and emptied before the keys announce the end of the tour.
        leaveAdoption();
        skip();
        return;
    default:
        return;
    }
}

// The keys are left alone, so the adoption stop is still current afterwards and begins again at
// its first page. The page check covers a page left over when the stop has already changed.
void GuidedTour::windowClosed()
{
    if (position().stop == TourStop::Adopt || m_adoptPage != 0)
        leaveAdoption();
}

void GuidedTour::setAdoptPage(int page)
{
    if (m_adoptPage == page)
        return;
    m_adoptPage = page;
    Q_EMIT positionChanged();
}

void GuidedTour::closeEditor()
{
    m_window->setOriginalSourceEditorOpen(false);
}

// Can run twice in a row without harm: the editor is closed again, the draft is empty again, and
// an unchanged page sends no signal.
void GuidedTour::leaveAdoption()
{
    closeEditor();
    m_window->setOriginalSourceDraft(OriginalSourceDraft());
    setAdoptPage(0);
}

void GuidedTour::skip()
{
    Defaults &defaults = m_settings;
    defaults.setOnboardingStep(3);
    defaults.setTourSkipHintVisible(true);
    // The demo project goes last, once the keys no longer hold the tour at a stop.
    DemoProject::remove(m_library);
}


void GuidedTour::onKeyChanged(Defaults::Key key)
{
    if (key == Defaults::Key::TourSkipHintVisible) {
        const bool visible = skipHintVisible();
        // Starting a running timer begins its interval anew, so a hint set again stays for its
        // full time.
        if (visible)
            m_hintTimer.start();
        else
            m_hintTimer.stop();
        Q_EMIT skipHintVisibleChanged(visible);
        return;
    }
    if (!isTourKey(key))
        return;
    // The adoption row leaving the banners winds the stop back, whoever moved the keys.
    const bool adopting = position().stop == TourStop::Adopt;
    // Compares with the state at the previous key change, so the clean-up runs once on leaving the
    // stop and not at every later key.
    if (m_wasAdopting && !adopting)
        leaveAdoption();
    m_wasAdopting = adopting;
    Q_EMIT positionChanged();
}
