#pragma once

class Defaults;

// Whether logged files missing from the library folder count as library issues: only in the
// location mode "strictLocal" (compared exactly). Read afresh on every call; any thread.
namespace ReconcileFeature {

bool includeMissingFileChecks(const Defaults &defaults);

} // namespace ReconcileFeature
