#pragma once

#include "core/tools/AppError.h"
#include "core/tools/VettedDownloadSession.h"

#include <QString>

// How one step of the tool install or update flow ended: success, or the description that the
// progress log shows after "...: ", and whether the network was missing.
struct StepOutcome
{
    QString error; // empty on success
    bool offline = false;

    bool ok() const { return error.isEmpty(); }

    static StepOutcome success() { return {}; }
    static StepOutcome failure(const QString &description) { return {description, false}; }
    static StepOutcome failure(const AppError &error) { return {error.description(), false}; }
    static StepOutcome failure(const FetchResult &fetch) { return {fetch.errorText, fetch.isOffline()}; }
};
