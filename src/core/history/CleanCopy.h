#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

// Copies of library files without the source's metadata (the provenance comment among it): the
// media processor copies the streams as they are and leaves every metadata block out. The copy
// is written beside the destination under a hidden name and takes the destination's place only
// when the media processor succeeded, so a failed copy never harms a file the user chose to
// replace. Call on a thread with an event loop (the GUI thread); nothing here blocks it.
namespace CleanCopy {

// "<name without its last extension>_clean.<extension>": clip.mp4 gives clip_clean.mp4, a name
// without an extension gives "notes_clean.".
QString proposedName(const QString &sourceFile);

QStringList arguments(const QString &source, const QString &output);

// Makes the copy; the future yields whether the destination now holds it. Failures are silent.
QFuture<bool> write(const QString &source, const QString &destination);

} // namespace CleanCopy
