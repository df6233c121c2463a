#pragma once

#include "core/timeline/TimelineParseResult.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where the files a timeline names are on this computer, and which removable volumes it points to
// that are not mounted. Reads only the file system's folder entries; any thread.
namespace TimelinePaths {

// The local path of a file as a reader hands it over (its escapes decoded once, by the reader):
// read as a file address ("file://" and a "localhost" host dropped), a relative path taken from
// `timelineFolder`, never from the working folder (so without a folder it is empty), and where no
// file has that path, the path with its accents composed or decomposed where that one exists.
// Empty stays empty.
QString localPath(const QString &timelinePath, const QString &timelineFolder);

// The folders whose subfolders are mounted volumes here: /media/<user>, /run/media/<user> and
// /mnt, with <user> the current user's login name.
QStringList defaultMountRoots();

// The volume a local path lies on, when it lies on a removable one: the folder after
// /media/<user>/, /run/media/<user>/ or /mnt/, or after /Volumes/ in a timeline from a Mac.
// Empty for any other path.
QString volumeName(const QString &localPath);

// The sorted names of the volumes that the files' paths lie on and that no mount root holds a
// folder of.
QStringList detectDisconnectedVolumes(const QList<TimelineFile> &files, const QString &timelineFolder,
                                      const QStringList &mountRoots);

} // namespace TimelinePaths
