#pragma once

#include "core/records/HistoryEntry.h"
#include "core/records/OriginalSource.h"

#include <QString>

#include <optional>

class Defaults;

// The texts that a history row's "Copy Citation" submenu puts on the clipboard: four one-line
// citation styles, the full record, and the on-screen credit from the user's attribution
// templates. Pure functions of the entry (and, for the credit, its original-source record and the
// stored templates); the clipboard is the caller's last step. Any thread.
namespace HistoryCitation {

// "03" and "3" give "Mar"; the empty text, non-numbers, 0, 13 and above come back unchanged.
QString monthShort(const QString &month);
// "Mar" gives "March"; any other text, letter case included, comes back unchanged.
QString monthLong(const QString &shortMonth);

// "MLA", "Chicago", "APA" and "Full" (exact case) name their styles; any other text, "Plain"
// included, gives the plain style. Every style cites the download date, not the upload date.
QString citation(const HistoryEntry &entry, const QString &style);

// The one-line credit: the record's template filled from the record; without a record, the
// social template filled from the entry's platform, handle, display name and title. The
// formatter may reduce it to the empty text, which callers must not copy.
QString onScreenCredit(const Defaults &settings, const HistoryEntry &entry,
                       const std::optional<OriginalSource> &record);

} // namespace HistoryCitation
