#include "core/support/TourFinish.h"

#include "core/base/Defaults.h"
#include "core/support/DemoProject.h"

void finishTour(Defaults &defaults, Library &library)
{
    // The step goes first: every window that follows the keys leaves its tour view on it, before
    // the other keys settle to their resting values.
    defaults.setOnboardingStep(3);
    defaults.setOnboardingReportStep(0);
    defaults.setOnboardingMainStep(0);
    defaults.setOnboardingBookmarkletFlash(false);
    DemoProject::remove(library);
}
