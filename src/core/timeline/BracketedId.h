#pragma once

#include "core/timeline/IdentificationServices.h"
#include "core/timeline/LogIndex.h"

#include <QString>

#include <optional>

// The video id a downloaded file's name carries in square brackets. Pure apart from the
// services' id rule; any thread.
namespace TimelineAnalysis {

// The run inside the first "[...]" of nine or more letters, digits, "_" and "-"; nothing when
// there is none.
std::optional<QString> bracketedVideoId(const QString &name);

// For a name without such an id: the logged id that the name's first eight-character bracket is
// the shortened form of, when the library scan's rule says exactly one logged id begins with it.
// Nothing when the bracket begins no logged id or several, or the rule is not available.
std::optional<QString> loggedIdOfShortBracket(const QString &name, const LogIndex &log,
                                              const QSet<QString> &loggedIds, const IdentificationServices &services);

} // namespace TimelineAnalysis
