#include "MediaFolderScan.h"

#include "MediaExtensions.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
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
