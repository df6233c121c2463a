#include "core/media/MediaFolderScan.h"

#include "core/media/MediaExtensions.h"

#include <QCollator>
#include <QFile>
#include <QStringDecoder>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace MediaFolderScan {

bool isBundleExtension(const QString &lowerExtension)
{
    // Folders that editing and media applications save as one document; what lies inside is
    // their own (a timeline bundle's media copies are not files to adopt one by one).
    static const QSet<QString> bundles = {
        QStringLiteral("fcpxmld"), QStringLiteral("fcpbundle"), QStringLiteral("fcpxbundle"),
        QStringLiteral("app"), QStringLiteral("bundle"), QStringLiteral("framework"),
        QStringLiteral("plugin"), QStringLiteral("photoslibrary"), QStringLiteral("imovielibrary"),
        QStringLiteral("rtfd"), QStringLiteral("logicx"), QStringLiteral("band"),
    };
    return bundles.contains(lowerExtension);
}

namespace {

// The media files of `dir` whose names are not UTF-8. Qt's listing passes over them without a
// word, so the user would find one file fewer and never learn why; they are listed with U+FFFD
// for the bytes that cannot be shown.
QStringList undecodableMediaFiles(const QString &dir)
{
    QStringList found;
    DIR *stream = ::opendir(QFile::encodeName(dir).constData());
    if (!stream)
        return found;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue;
        QStringDecoder strict(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = strict(name);
        if (!strict.hasError())
            continue;
        struct stat facts {};
        const QByteArray path = QFile::encodeName(dir) + '/' + name;
        if (::stat(path.constData(), &facts) != 0 || !S_ISREG(facts.st_mode))
            continue;
        if (MediaExtensions::mediaExtensions().contains(MediaExtensions::lowerExtension(decoded)))
            found.append(dir + u'/' + decoded);
    }
    ::closedir(stream);
    return found;
}

} // namespace

QStringList scanDirectoryForMedia(const QString &folder)
{
    const QFileInfo root(folder);
    if (!root.isDir())
        return {};

    QStringList found;
    QStringList pending{root.absoluteFilePath()};
    const QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
    while (!pending.isEmpty()) {
        const QString dir = pending.takeLast();
        const QFileInfoList entries = QDir(dir).entryInfoList(filters, QDir::Name);
        QStringList subfolders;
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(QLatin1Char('.')))
                continue;
            const QString extension = MediaExtensions::lowerExtension(entry.fileName());
            // isDir() and isFile() follow links: a link to a regular file counts, a link to a
            // folder is never entered.
            if (entry.isDir()) {
                if (!entry.isSymLink() && !isBundleExtension(extension))
                    subfolders.append(entry.absoluteFilePath());
                continue;
            }
            if (entry.isFile() && MediaExtensions::mediaExtensions().contains(extension))
                found.append(entry.absoluteFilePath());
        }
        found.append(undecodableMediaFiles(dir));
        // Depth first, each folder's subfolders in name order.
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it)
            pending.append(*it);
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Named
    {
        QString name;
        QString path;
    };
    std::vector<Named> named;
    named.reserve(found.size());
    for (const QString &path : std::as_const(found))
        named.push_back({path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), path});
    std::stable_sort(named.begin(), named.end(), [&collator](const Named &a, const Named &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    QStringList sorted;
    sorted.reserve(found.size());
    for (const Named &entry : named)
        sorted.append(entry.path);
    return sorted;
}

} // namespace MediaFolderScan
