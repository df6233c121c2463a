#pragma once

#include "core/records/LoggedNames.h"
#include "core/media/LibraryIntegritySummary.h"

#include <QSet>
#include <QString>

#include <optional>

// The wording of the history tab's two library banners and the file an orphaned original-source
// key may still point to. Pure rules, any thread (orphanFileURL reads the folder: call it when
// the popover opens, not while painting).
namespace LibraryBannerText {

// "1 new file in your library folder not yet logged", "2 new files ...".
QString watcherMessage(qsizetype unloggedCount);

// Whether the integrity banner shows: missing logged files and orphans count, files that no
// record accounts for do not.
bool showsIntegrityBanner(const LibraryIntegritySummary &summary);
// "library integrity: N issue(s)".
QString integrityTitle(const LibraryIntegritySummary &summary);
// "N missing file" (no plural, as the banner has always read); empty when there are none.
QString missingFilesText(const LibraryIntegritySummary &summary);
// "N orphaned metadata"; empty when there are none.
QString orphansText(const LibraryIntegritySummary &summary);

// The popover's label for a stored category text ("manual" reads "Other"); empty for no text.
QString categoryLabel(const QString &storedCategory);

// The file in the library folder that an orphaned key still names: for "filename::<name>" the
// item of that name when it exists (a name that is not one path component names nothing); for a
// video-id key the first item directly in the folder that holds the id as a whole token and that
// no log row names (`loggedNames`): a file of a logged row is that row's, never the orphan's.
std::optional<QString> orphanFileURL(const QString &key, const QString &libraryFolder,
                                     const LoggedNames &loggedNames);

} // namespace LibraryBannerText
