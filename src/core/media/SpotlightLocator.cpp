/*
 * Looks for a file by its exact name, first in the locate index and then, if that gives nothing
 * and the name is distinctive, by walking folders. find drives both steps and passes either result
 * through prioritized, which only reorders it. The tool, the roots, the clock and the preferred
 * folder come from the Environment.
 */
#include "core/media/SpotlightLocator.h"

#include "core/tools/ChildCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

namespace SpotlightLocator {

namespace {

// File systems whose contents are not this computer's files, or that a walk would hang on.
bool skippedFileSystem(const QByteArray &type)
{
    // Types are compared whole, so each variant needs its own entry, as "nfs" and "nfs4" have.
    static const QSet<QByteArray> skipped{
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "davfs", "fuse.sshfs", "fuse.davfs2",
        "fuse.rclone", "fuse.gvfsd-fuse", "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
        "securityfs", "debugfs", "tracefs", "pstore", "bpf", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "autofs", "binfmt_misc", "efivarfs", "overlay"};
    return skipped.contains(type);
}

QString cleaned(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool inside(const QString &path, const QString &folder)
{
    // The added slash keeps "/mnt/ab" from counting as inside "/mnt/a"; the folder "/" already
    // ends with one.
    return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

Environment systemEnvironment(const QString &libraryFolder)
{
    // The order matters: the walk's time and result limit are shared by all roots, so what the
    // volumes use up is gone for the home folder.
    return {libraryFolder,
            QStringLiteral("/usr/bin/plocate"),
            {QStringLiteral("/media"), QStringLiteral("/run/media"), QStringLiteral("/mnt"), QDir::homePath()},
            [] { return std::chrono::steady_clock::now(); }};
}

QStringList find(const QString &url, const QString &filename, const Environment &environment)
{
    // No file index here keeps the provenance comment, so the address cannot narrow the search.
    Q_UNUSED(url);
    if (filename.isEmpty())
        return {};
    const QStringList indexed = locateByName(filename, environment);
    if (!indexed.isEmpty())
        return prioritized(indexed, environment.preferredFolder);
    if (!shouldDeepScan(filename))
        return {};
    return prioritized(deepScanMountedVolumes(filename, maxResults, environment), environment.preferredFolder);
}

bool shouldDeepScan(const QString &filename)
{
    static const char *const generic[] = {"video", "videoplayback", "download", "file", "clip",
                                          "audio", "image", "img", "untitled"};
    // With `dot > 0` a name such as ".archive" keeps its full text instead of becoming an empty
    // base.
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    const QString base = (dot > 0 ? filename.left(dot) : filename).toLower();
    if (base.size() < 6)
        return false;
    // Only the beginning is compared: "clip_0231.mp4" is refused, while "my_clip_0231.mp4" passes.
    for (const char *prefix : generic) {
        if (base.startsWith(QLatin1String(prefix)))
            return false;
    }
    return true;
}

QStringList locateByName(const QString &filename, const Environment &environment)
{
    if (filename.isEmpty() || environment.locateTool.isEmpty())
        return {};
    // "--" keeps a name that begins with "-" from being read as an option.
    const ChildCapture::Capture capture = ChildCapture::run(
        environment.locateTool, {QStringLiteral("-b"), QStringLiteral("-0"), QStringLiteral("--"), filename},
        indexTimeLimit);
    QStringList found;
    // The index is refreshed once a day: a listed file may have moved or gone since.
    for (const QByteArray &raw : capture.output.split('\0')) {
        const QString path = QString::fromUtf8(raw).trimmed();
        // The tool also lists names that merely contain the text, as "ba.mp4" for "a.mp4", so the
        // whole name is compared again. The empty piece after the last NUL is dropped here too.
        if (path.isEmpty() || QFileInfo(path).fileName() != filename || !QFileInfo::exists(path)
            || found.contains(path))
            continue;
        found.append(path);
    }
    return found;
}

QStringList deepScanMountedVolumes(const QString &filename, int limit, const Environment &environment)
{
    if (filename.isEmpty() || limit <= 0)
        return {};
    const auto now = [&environment] {
        return environment.clock ? environment.clock() : std::chrono::steady_clock::now();
    };
    // The mount points are collected once, before the walk, so that checking a folder later is
    // only a comparison of paths.
    QStringList skippedMounts;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (skippedFileSystem(volume.fileSystemType()))
            skippedMounts.append(cleaned(volume.rootPath()));
    }
    const auto skippedFolder = [&skippedMounts](const QString &path) {
        for (const QString &mount : skippedMounts) {
            if (inside(path, mount))
                return true;
        }
        return false;
    };

    QStringList roots;
    for (const QString &root : environment.walkRoots) {
        const QString path = cleaned(root);
        // The whole system is not walked, and a root inside an earlier one is walked once.
        bool covered = path == QLatin1String("/") || !QFileInfo(path).isDir() || skippedFolder(path);
        for (const QString &earlier : roots)
            covered = covered || inside(path, earlier);
        if (!covered)
            roots.append(path);
    }

    // One deadline covers all roots together. When it passes, the walk returns what it has found
    // so far.
    const auto deadline = now() + walkBudget;
    QStringList results;
    for (const QString &root : roots) {
        // `pending` holds the folders still to be read, the next one in front.
        QStringList pending{root};
        while (!pending.isEmpty()) {
            const QString folder = pending.takeFirst();
            // Hidden items stay out because QDir::Hidden is not among the filters. Sorting by name
            // makes the order of the walk predictable.
            const QFileInfoList items =
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
            QStringList subfolders;
            for (const QFileInfo &item : items) {
                // The time is checked for each item, so the walk can also stop partway through a
                // large folder.
                if (now() > deadline)
                    return results;
                // A folder with this name is a match as well, and it is still entered afterwards.
                if (item.fileName() == filename) {
                    results.append(item.absoluteFilePath());
                    if (results.size() >= limit)
                        return results;
                }
                // Links are not followed: they would loop, or lead off the volume.
                if (item.isDir() && !item.isSymLink() && !skippedFolder(item.absoluteFilePath()))
                    subfolders.append(item.absoluteFilePath());
            }
            // Putting subfolders in front makes the walk depth-first: with [a, b] pending, reading
            // a and finding a/x leaves [a/x, b].
            pending = subfolders + pending;
        }
    }
    return results;
}

QStringList prioritized(const QStringList &files, const QString &preferredFolder)
{
    if (preferredFolder.isEmpty())
        return files;
    // Both sides are cleaned, so a trailing slash or ".." does not spoil the match. Only the
    // direct parent counts: a file in a subfolder of the preferred folder goes to `rest`.
    const QString preferred = cleaned(preferredFolder);
    QStringList first;
    QStringList rest;
    for (const QString &file : files)
        (cleaned(QFileInfo(file).absolutePath()) == preferred ? first : rest).append(file);
    return first + rest;
}

} // namespace SpotlightLocator
