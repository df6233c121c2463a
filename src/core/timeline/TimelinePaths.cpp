/*
 * Turns the paths a timeline writes into local ones and finds the volumes among them that are not
 * mounted. Each file's path is made local first, its volume name is cut out of the result, and
 * that name is looked up as a folder under each mount root. Nothing is kept between calls.
 */
#include "core/timeline/TimelinePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace TimelinePaths {

QString localPath(const QString &timelinePath, const QString &timelineFolder)
{
    QString path = timelinePath;
    if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        path.remove(0, 7);
        if (path.startsWith(QLatin1String("localhost/"), Qt::CaseInsensitive))
            path.remove(0, 9);
    }
    // The readers decoded the file address's escapes already: a name with "%20" in it is a name.
    if (path.isEmpty())
        return path;
    if (!path.startsWith(u'/')) {
        if (timelineFolder.isEmpty())
            return {}; // nowhere to take it from
        path = QDir::cleanPath(QDir(timelineFolder).absoluteFilePath(path));
    }
    // A Mac writes accents decomposed; a copy of the file here may hold them composed, or the
    // other way round.
    if (!QFileInfo::exists(path)) {
        for (const auto form : {QString::NormalizationForm_C, QString::NormalizationForm_D}) {
            const QString other = path.normalized(form);
            if (other != path && QFileInfo::exists(other))
                return other;
        }
    }
    // A path that exists in no form is still returned, since the volume of an unmounted disk is
    // read from it.
    return path;
}

QStringList defaultMountRoots()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user, QStringLiteral("/mnt")};
}

QString volumeName(const QString &localPath)
{
    const QStringList parts = localPath.split(u'/', Qt::SkipEmptyParts);
    if (!localPath.startsWith(u'/') || parts.isEmpty())
        return {};
    // The index of the volume's name among the parts: "/run/media/ana/Disk/x.mov" has "Disk" at 3.
    // A path that ends before it, such as "/media/ana", gives an empty name.
    qsizetype at = -1;
    if (parts.first() == u"Volumes" || parts.first() == u"mnt")
        at = 1;
    else if (parts.first() == u"media")
        at = 2;
    else if (parts.first() == u"run" && parts.size() > 1 && parts.at(1) == u"media")
        at = 3;
    return at > 0 && at < parts.size() ? parts.at(at) : QString();
}

QStringList detectDisconnectedVolumes(const QList<TimelineFile> &files, const QString &timelineFolder,
                                      const QStringList &mountRoots)
{
    QSet<QString> checked;
    QStringList missing;
    for (const TimelineFile &file : files) {
        const QString name = volumeName(localPath(file.path, timelineFolder));
        // Absolute paths are not cleaned, so "." or ".." can stand in the name's place; joined to
        // a root, it would find the root itself or its parent.
        if (name.isEmpty() || name == u"." || name == u".." || checked.contains(name))
            continue;
        checked.insert(name);
        const bool mounted = std::any_of(mountRoots.cbegin(), mountRoots.cend(), [&name](const QString &root) {
            return QFileInfo(root + u'/' + name).isDir();
        });
        if (!mounted)
            missing.append(name);
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

} // namespace TimelinePaths
