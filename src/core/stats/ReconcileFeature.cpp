/*
 * Reads the location mode from the settings and tests it against one literal.
 */
#include "core/stats/ReconcileFeature.h"

#include "core/base/Defaults.h"

namespace ReconcileFeature {

bool includeMissingFileChecks(const Defaults &defaults)
{
    return defaults.reconcileLibraryLocationMode() == QLatin1String("strictLocal");
}

} // namespace ReconcileFeature
